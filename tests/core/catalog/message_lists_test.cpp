// Texts picked by number: " ID n" labels and batch failure codes.
#include "catalog/catalog.h"
#include "catalog/message_lists.h"

#include <gtest/gtest.h>

#include <string>

namespace tavimo::shell {
namespace {

std::string english(std::optional<Msg> id)
{
    return id ? Catalog::instance().text(*id, Language::English) : "<none>";
}

// Only ids 0 through 7 have a label, each " ID n" with a leading space; -1 and 8 just outside that
// range give nullopt.
TEST(MessageLists, IdLabels)
{
    for (int id = 0; id < 8; ++id)
        EXPECT_EQ(english(idLabel(id)), " ID " + std::to_string(id));
    EXPECT_EQ(idLabel(-1), std::nullopt);
    EXPECT_EQ(idLabel(8), std::nullopt);
}

// A batch failure code picks a step, and the same code picks different texts in the send and
// receive lists. For example, 2 gives "change of memory number" when sending but "receipt of a
// message of memory number" when receiving, and send code 1 is itself a receipt text.
TEST(MessageLists, FailureCodesPickTheirStep)
{
    EXPECT_EQ(english(sendFailureMessage(1)), "Fails in receipt of a message of sensor head type.\nSkip with this controller.");
    EXPECT_EQ(english(sendFailureMessage(2)), "Fails in a change of memory number.\nSkip with this controller.");
    EXPECT_EQ(english(sendFailureMessage(11)),
              "Fails in the transmission of a message of an application mode.\nSkip with this controller.");
    EXPECT_EQ(english(sendFailureMessage(25)), "Fails in the transmission of a message of hysteresis.\nSkip with this controller.");
    EXPECT_EQ(english(receiveFailureMessage(2)), "Fails in receipt of a message of memory number.\nSkip with this controller.");
    EXPECT_EQ(english(receiveFailureMessage(21)), "Fails in receipt of a message of search materials.\nSkip with this controller.");
    EXPECT_EQ(english(receiveFailureMessage(25)), "Fails in receipt of a message of hysteresis.\nSkip with this controller.");
}

// Code 0, negative codes and codes from 26 up have no step text in either list.
TEST(MessageLists, CodesWithoutAStepTextGiveNothing)
{
    for (int code : {0, -1, 26, 98, 99, 100, 1000}) {
        EXPECT_EQ(sendFailureMessage(code), std::nullopt) << code;
        EXPECT_EQ(receiveFailureMessage(code), std::nullopt) << code;
    }
}

// Every code from 1 to kBatchFailureCodes has a text in both lists, and each text belongs to its
// own list's group, so the send and receive lists never share messages.
TEST(MessageLists, EveryCodeStaysInItsGroup)
{
    for (int code = 1; code <= kBatchFailureCodes; ++code) {
        ASSERT_TRUE(sendFailureMessage(code));
        ASSERT_TRUE(receiveFailureMessage(code));
        EXPECT_EQ(messageGroup(*sendFailureMessage(code)), MsgGroup::SendFailures);
        EXPECT_EQ(messageGroup(*receiveFailureMessage(code)), MsgGroup::ReceiveFailures);
    }
}

} // namespace
} // namespace tavimo::shell
