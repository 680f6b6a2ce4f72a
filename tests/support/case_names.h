#pragma once
// Names for the rows of a parameterized test. ctest lists a row as SUITE/NAME, and a failure
// shows the same, so the name says which row it is; gtest takes only letters, digits and '_'.
//
//   INSTANTIATE_TEST_SUITE_P(Rows, DorInfoTest, ::testing::Values(...), testenv::ByName());
//   INSTANTIATE_TEST_SUITE_P(Cases, Centring, ::testing::Values(...),
//                            [](const auto& info) { return testenv::CaseName(info.param.text); });
#include <string>
#include <string_view>

namespace testenv {

// text as a test name: letters, digits and '_' as they are, a space as '_', any other byte as
// _XX (its hex value); "empty" for no text at all.
std::string CaseName(std::string_view text);

// The generator for tables whose rows carry a name field.
struct ByName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return CaseName(info.param.name);
  }
};

}  // namespace testenv
