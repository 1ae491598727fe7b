/*
 * Tests two dialog rules. chooseSeparator and chooseDecimal take the current separator and decimal
 * pair plus a new pick, and return the adjusted pair so that the comma never stands for both.
 * fileErrorMessage maps each files::FileError to a shell::Msg.
 */
#include "window/dialog_rules.h"

#include <gtest/gtest.h>

namespace tavimo::window {
namespace {

TEST(CsvChoiceRule, CommaNeverStandsForBoth)
{
    // Either order: the last choice wins, the other moves.
    EXPECT_EQ(chooseDecimal(chooseSeparator({1, 1}, 0), 1), (CsvChoice{1, 1}));
    EXPECT_EQ(chooseSeparator({1, 1}, 0), (CsvChoice{0, 0}));
    EXPECT_EQ(chooseDecimal({0, 0}, 1), (CsvChoice{1, 1}));
    // The clash is only the comma used for both, so a tab separator with a comma decimal is kept
    // as it is.
    EXPECT_EQ(chooseDecimal({2, 0}, 1), (CsvChoice{2, 1})); // tab and comma may stand together
    // Switching from tab to semicolon leaves the comma decimal alone.
    EXPECT_EQ(chooseSeparator({2, 1}, 1), (CsvChoice{1, 1}));
    // Tries every start pair, including the clashing {0, 1}, against every pick. pick % 2 keeps
    // the decimal picks in 0..1. Whatever the start, neither rule may return the comma for both.
    for (int s = 0; s < 3; ++s)
        for (int d = 0; d < 2; ++d)
            for (int pick = 0; pick < 3; ++pick) {
                const CsvChoice a = chooseSeparator({s, d}, pick);
                EXPECT_FALSE(a.separator == 0 && a.decimal == 1);
                const CsvChoice b = chooseDecimal({s, d}, pick % 2);
                EXPECT_FALSE(b.separator == 0 && b.decimal == 1);
            }
}

TEST(FileErrorMessages, EveryFailureHasItsOwnText)
{
    // Success has no message, so the result is an empty optional rather than a Msg value.
    EXPECT_EQ(fileErrorMessage(files::FileError::None), std::nullopt);
    EXPECT_EQ(fileErrorMessage(files::FileError::CannotOpen), shell::Msg::FileOpenFailed);
    EXPECT_EQ(fileErrorMessage(files::FileError::CannotRead), shell::Msg::FileReadFailed);
    EXPECT_EQ(fileErrorMessage(files::FileError::CannotCreate), shell::Msg::FileCreateFailed);
    EXPECT_EQ(fileErrorMessage(files::FileError::CannotWrite), shell::Msg::FileWriteFailed);
    EXPECT_EQ(fileErrorMessage(files::FileError::CannotBackup), shell::Msg::BackupFailed);
}

} // namespace
} // namespace tavimo::window
