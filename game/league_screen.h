#pragma once
// "2. Top 10" with a league: the local top 10 as always, with a line under the playfield that
// says which key shows the league's; that key shows the best ten of all boards, each with its
// board's name, in the same playfield and colours.
namespace game {

// What arrived is taken in, the local table shown for two and a half seconds (its key, C in
// Dutch, shows the league's next), and blanked again.
void ShowTopTenWithLeague();
// The league's top 10 for five seconds, then blanked again.
void ShowLeagueTopTen();

}  // namespace game
