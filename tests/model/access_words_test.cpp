// The access words in force, from their settings: a word the typing could never match is
// refused with its reason and its default stays.
#include "deskora/model/access_words.h"

#include <gtest/gtest.h>

#include "platform/sys/settings.h"
#include "tests/platform/sys/test_support.h"

namespace {

TEST(AccessWords, SettingsTheTypingCannotMatchAreRefused) {
  struct Case {
    const char *setup, *update, *system;  // nullptr: not set
    const char *setup_in_force, *update_in_force, *system_in_force;
    // Exact texts, in the order setup, update, system.
    std::vector<std::string> refusals;
  };
  // A word is judged against the other words' first letters, defaults included. ROMANS fails even
  // with no update word set, because its R comes later in the default BROMEX. A shared first
  // letter alone is no obstacle: KONTOR and KEYS are taken together. For the system word, 15
  // letters pass and 16 are refused.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "GALTER", "BROMEX", "TAVU", {}},
      {"kontor", "pulsar", "keys", "KONTOR", "PULSAR", "KEYS", {}},  // taken in capitals
      {"MIXBOX", "SOUND", nullptr, "GALTER", "BROMEX", "TAVU",
       {"Setup access word \"MIXBOX\" refused: it holds B after its first letter, and B starts an access word.",
        "Update access word \"SOUND\" refused: it is not six letters A-Z."}},
      // The default it falls back to must suit the other word too.
      {"ROMANS", "BRAVOS", nullptr, "GALTER", "BROMEX", "TAVU",
       {"Setup access word \"ROMANS\" refused: its first letter R comes later in the update access word.",
        "Update access word \"BRAVOS\" refused: it holds R after its first letter, and R starts an access word."}},
      {"ROMANS", nullptr, nullptr, "GALTER", "BROMEX", "TAVU",
       {"Setup access word \"ROMANS\" refused: its first letter R comes later in the update access word."}},
      {nullptr, "galter", nullptr, "GALTER", "BROMEX", "TAVU",
       {"Update access word \"GALTER\" refused: it is the setup access word."}},
      {"GAL7ER", "BROMEXX", "TATU", "GALTER", "BROMEX", "TAVU",
       {"Setup access word \"GAL7ER\" refused: it is not six letters A-Z.",
        "Update access word \"BROMEXX\" refused: it is not six letters A-Z.",
        "System setup access word \"TATU\" refused: it holds T again after its first letter."}},
      {nullptr, nullptr, "", "GALTER", "BROMEX", "TAVU",
       {"System setup access word \"\" refused: it is not 1 to 15 letters A-Z."}},
      {nullptr, nullptr, "ABCDEFGHIJKLMNOP", "GALTER", "BROMEX", "TAVU",
       {"System setup access word \"ABCDEFGHIJKLMNOP\" refused: it is not 1 to 15 letters A-Z."}},
      {nullptr, nullptr, "ABCDEFGHIJKLMNO", "GALTER", "BROMEX", "ABCDEFGHIJKLMNO", {}},
  };
  for (const Case& c : cases) {
    // A new scope for each row: rows with unset words expect the defaults, so nothing the row
    // before wrote may remain.
    systest::ScopedSettings settings;
    const std::pair<const char*, const char*> set[] = {
        {"Setup access word", c.setup}, {"Update access word", c.update}, {"System setup access word", c.system}};
    // The check is on the pointer, not on the text, so a word is skipped only when the row leaves
    // it unset.
    for (const auto& [name, value] : set)
      if (value) {
        // Stops the test on a failed write, since a row expecting defaults could otherwise pass
        // without its word ever being stored.
        ASSERT_TRUE(plat::sys::WriteStringSetting("Deskora", name, value).ok());
      }
    // Names the row in a failure by its three words, with a dash for an unset one.
    SCOPED_TRACE(std::string(c.setup ? c.setup : "-") + " " + (c.update ? c.update : "-") + " " +
                 (c.system ? c.system : "-"));
    // Asked only after the settings are written. It carries the setup and update words; the system
    // word has its own call.
    const AboutAccessWords about = AccessWords_About();
    EXPECT_EQ(about.setup, c.setup_in_force);
    EXPECT_EQ(about.update, c.update_in_force);
    EXPECT_EQ(AccessWords_SystemSetup(), c.system_in_force);
    EXPECT_EQ(AccessWords_Refusals(), c.refusals);
  }
}

}  // namespace
