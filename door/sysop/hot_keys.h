#pragma once
// The sysop's hot keys on the local keyboard, entered into HotKeyTable at initialisation.
namespace door::sysop {

void InstallSysopKeys();

}  // namespace door::sysop
