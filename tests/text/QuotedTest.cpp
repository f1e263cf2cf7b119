// SPDX-License-Identifier: MIT
#include "text/Quoted.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks how quoted() shows outside text, through a table of inputs with their exact results and
// through long texts around the 200-byte cut. Each row is independent, and its label is printed
// when it fails.
struct Case {
    const char* what;
    std::string text;
    std::string shown;
};

// Outside text as a message shows it: one line, no terminal command, any length.
TEST(Quoted, EscapesWhatCouldForgeALineOrCommandTheTerminal) {
    // In the expected strings a doubled backslash is a visible escape, while a single one makes
    // the raw byte. Some literals are split because a hex escape takes in every hex digit after
    // it: \x9b followed by 31m would otherwise read on into the 31.
    const Case cases[] = {
        {"plain", "sailor.mid", "\"sailor.mid\""},
        {"empty", "", "\"\""},
        {"a newline", "a\nbrelmoor: forged", "\"a\\x0abrelmoor: forged\""},
        {"an escape", "\x1b[31mRED", "\"\\x1b[31mRED\""},
        {"a carriage return", "a\rb", "\"a\\x0db\""},
        {"a quote and a backslash", "a\"b\\c", "\"a\\x22b\\x5cc\""},
        {"DEL", "a\x7f", "\"a\\x7f\""},
        {"letters of other scripts", "Ünïcödé \xe2\x9b\xb5 \xf0\x9f\x8f\xb4",
         "\"Ünïcödé \xe2\x9b\xb5 \xf0\x9f\x8f\xb4\""},
        {"a C1 control, CSI",
         "a\xc2\x9b"
         "31m",
         "\"a\\xc2\\x9b31m\""},
        {"a right-to-left override",
         "a\xe2\x80\xae"
         "cba",
         "\"a\\xe2\\x80\\xaecba\""},
        {"the first embedding, LRE", "\xe2\x80\xaa", "\"\\xe2\\x80\\xaa\""},
        {"the first and last isolates",
         "\xe2\x81\xa6"
         "a\xe2\x81\xa9",
         "\"\\xe2\\x81\\xa6a\\xe2\\x81\\xa9\""},
        {"line and paragraph separators",
         "a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         "\"a\\xe2\\x80\\xa8b\\xe2\\x80\\xa9\""},
        {"marks beside the controls stay", "\xe2\x80\x8f\xe2\x80\xaf\xe2\x81\xaa",
         "\"\xe2\x80\x8f\xe2\x80\xaf\xe2\x81\xaa\""},
        {"a byte that is no UTF-8", "a\xff", "\"a\\xff\""},
        {"a character cut short", "a\xe2\x9b", "\"a\\xe2\\x9b\""},
        {"an overlong slash", "\xc0\xaf", "\"\\xc0\\xaf\""},
        {"a surrogate", "\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
    };
    for (const Case& c : cases) EXPECT_EQ(quoted(c.text), c.shown) << c.what;
}

TEST(Quoted, CutsLongTextAtACharactersEndAndTellsItsLength) {
    EXPECT_EQ(quoted(std::string(100000, 'a')),
              "\"" + std::string(200, 'a') + "\"... (100000 bytes)");
    // Exactly 200 bytes is still within the limit, so no length is added.
    EXPECT_EQ(quoted(std::string(200, 'a')), "\"" + std::string(200, 'a') + "\"");
    // 199 bytes, then a character of four that the cut would split: it is shown whole.
    const std::string flag = "\xf0\x9f\x8f\xb4";
    // The text has 199 + 4 + 1 = 204 bytes, of which 203 are shown; only the b is dropped.
    EXPECT_EQ(quoted(std::string(199, 'a') + flag + "b"),
              "\"" + std::string(199, 'a') + flag + "\"... (204 bytes)");
    // Escapes count the bytes they stand for, so an escaped line stays bounded too.
    const std::string shown = quoted(std::string(100000, '\n'));
    // Each of the 200 newlines kept becomes four characters, so 800, two quotes and a tail of 18
    // make 820.
    EXPECT_EQ(shown.size(), 200 * 4 + 2 + std::string("... (100000 bytes)").size());
}

}  // namespace
