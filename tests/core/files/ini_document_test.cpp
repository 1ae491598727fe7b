/*
 * Checks IniDocument parsing, lookup, in-place editing and writing, plus the helpers in ini_values
 * that convert between text and numbers. Lookups ignore case in section and key names and use only
 * the first occurrence of a section or key. The writer emits CRLF line ends and keeps unknown
 * lines where they stood. Random byte inputs check that any text parses, and that parsing and
 * writing again changes nothing more. The value tests pin the shortest exact decimal form, the
 * number syntax that is accepted, and how the typed readers fall back to their defaults.
 */
#include "files/ini_document.h"
#include "files/ini_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace tavimo::files {
namespace {

TEST(IniDocument, NamesCompareWithoutCaseAndTheFirstOccurrenceWins)
{
    // Blanks around keys and values are trimmed, and a value is split at the first '=' only, so
    // "key=with = sign" gives "with = sign".
    const IniDocument doc = IniDocument::parse("[Controller0]\n"
                                               "  Memory_No = 2 \n"
                                               "MEMORY_NO=3\n"
                                               "[CONTROLLER0]\n"
                                               "SENSOR_TYPE=5\n"
                                               "[other]\r\n"
                                               "key=with = sign\r\n");
    EXPECT_EQ(doc.value("CONTROLLER0", "memory_no"), "2");
    // Lookups stop at the first [CONTROLLER0], so a key found only in the second section is not
    // found.
    EXPECT_FALSE(doc.value("controller0", "SENSOR_TYPE")); // only in the later duplicate
    EXPECT_EQ(doc.value("OTHER", "KEY"), "with = sign");
    EXPECT_FALSE(doc.value("missing", "key"));
    EXPECT_TRUE(doc.hasSection("cOnTrOlLeR0"));
}

TEST(IniDocument, AKeyIsFoundOnItsLineWhateverTheLineEnds)
{
    // A preamble, a BOM, CR LF, a lone CR and LF, comments and a duplicate.
    const IniDocument doc = IniDocument::parse("\xEF\xBB\xBF; made by hand\r\n"
                                               "\r\n"
                                               "[A]\r\n"
                                               "one=1\r"
                                               "; two\n"
                                               "two=2\n"
                                               "[B]\n"
                                               "\n"
                                               "one=3\n"
                                               "[a]\n"
                                               "three=4\n");
    EXPECT_EQ(doc.lineOf("A", "one"), 4u);
    EXPECT_EQ(doc.lineOf("a", "TWO"), 6u);
    EXPECT_EQ(doc.lineOf("B", "one"), 9u);
    EXPECT_FALSE(doc.lineOf("A", "three")); // only in the later duplicate
    EXPECT_FALSE(doc.lineOf("C", "one"));
}

TEST(IniDocument, RewriteKeepsUnknownLinesAndChangesValuesInPlace)
{
    const std::string original = "; written by hand\n"
                                 "[ENVIRONMENT]\n"
                                 "Language=1\n"
                                 "garbage line without equals\n"
                                 "MAIN_TOP=10\n"
                                 "\n"
                                 "[MEASUREWAVE]\n"
                                 "THRESHOLD=0.5\n";
    IniDocument doc = IniDocument::parse(original);
    // An existing key keeps its place and its own spelling of the section and key names; only the
    // text after '=' changes.
    doc.setValue("environment", "MAIN_TOP", "20");   // in place, file's own spelling of the section
    doc.setValue("ENVIRONMENT", "language", "0");    // keeps "Language"
    // A new key in an existing section goes after that section's last line and before its trailing
    // blank line.
    doc.setValue("ENVIRONMENT", "MAIN_LEFT", "30");  // appended before the blank line
    // A new section is appended at the end, after a blank line.
    doc.setValue("RS232C", "COM", "2");              // new section at the end
    // Every line end is written as CRLF, whatever the input used.
    EXPECT_EQ(doc.serialize(), "; written by hand\r\n"
                               "[ENVIRONMENT]\r\n"
                               "Language=0\r\n"
                               "garbage line without equals\r\n"
                               "MAIN_TOP=20\r\n"
                               "MAIN_LEFT=30\r\n"
                               "\r\n"
                               "[MEASUREWAVE]\r\n"
                               "THRESHOLD=0.5\r\n"
                               "\r\n"
                               "[RS232C]\r\n"
                               "COM=2\r\n");
    // The rewritten document reads back the same.
    const IniDocument again = IniDocument::parse(doc.serialize());
    EXPECT_EQ(again.value("ENVIRONMENT", "MAIN_LEFT"), "30");
    EXPECT_EQ(again.serialize(), doc.serialize());
}

TEST(IniDocument, LineEndsAndValuesThatWouldBreakALine)
{
    IniDocument doc = IniDocument::parse("\xEF\xBB\xBF[A]\rX=1\r\nY=2\nZ=3");
    EXPECT_EQ(doc.value("A", "X"), "1");
    EXPECT_EQ(doc.value("A", "Y"), "2");
    EXPECT_EQ(doc.value("A", "Z"), "3");
    // CR and LF are removed from a value, so a value cannot start a new line or section. The BOM
    // is kept, and the last line gains a CRLF.
    doc.setValue("A", "Y", "two\r\n[B]\r\nW=1");
    EXPECT_EQ(doc.serialize(), "\xEF\xBB\xBF[A]\r\nX=1\r\nY=two[B]W=1\r\nZ=3\r\n");
    // "[B]" stays part of Y's value and does not become a section.
    EXPECT_FALSE(IniDocument::parse(doc.serialize()).hasSection("B"));
}

TEST(IniDocument, ArbitraryBytesParseAndSurviveARewrite)
{
    // A fixed seed makes every round repeat the same way. About 1 byte in 4 is fully random, and
    // the rest come from a pool of INI syntax characters.
    std::mt19937 rng(12345);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(rng() % 600, '\0');
        for (char& c : bytes) {
            const char pool[] = "[]=\r\n ;abAB01-\xff\x80";
            c = (rng() % 4 == 0) ? char(rng()) : pool[rng() % (sizeof pool - 1)];
        }
        IniDocument doc = IniDocument::parse(bytes);
        doc.setValue("a", "b", "c");
        const std::string out = doc.serialize();
        // Whatever the input was, the value set afterwards must read back, found here under names
        // of a different case.
        EXPECT_EQ(IniDocument::parse(out).value("A", "B"), "c") << "round " << round;
        // A second parse and write changes nothing more.
        EXPECT_EQ(IniDocument::parse(out).serialize(), out) << "round " << round;
    }
}

// Decimals are written in the shortest form that reads back exactly, with an upper-case E and no
// '+'. -0.0 is written as "0", and 0.1 + 0.2 needs all 17 digits.
TEST(IniValues, DecimalTextIsShortAndReadsBackExactly)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.8, "0.8"},   {0.0008, "0.0008"}, {1.0, "1"},     {5.0, "5"},           {-12.5, "-12.5"},
                 {1e-6, "1E-6"}, {-0.0, "0"},        {99.9999, "99.9999"}, {-99.9989, "-99.9989"},
                 {0.1 + 0.2, "0.30000000000000004"}, {2.5e20, "2.5E20"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatDecimal(c.value), c.text);
        EXPECT_EQ(parseDecimal(c.text), c.value) << c.text;
    }
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Non-finite values are left out here; they are covered by the next test.
        if (!std::isfinite(v))
            continue;
        const auto back = parseDecimal(formatDecimal(v));
        ASSERT_TRUE(back.has_value()) << formatDecimal(v);
        // Zero of either sign must read back as 0.0.
        EXPECT_EQ(*back, v == 0 ? 0.0 : v) << formatDecimal(v);
    }
}

TEST(IniValues, AValueThatIsNotANumberIsNeverWrittenAsZero)
{
    // Writing NaN or an infinity must neither replace the existing text nor create the key that
    // was not there.
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()}) {
        IniDocument doc = IniDocument::parse("[MEMORY]\r\nHI_TH_LEVEL=0.64\r\n");
        const std::string before = doc.serialize();
        writeDecimal(doc, "MEMORY", "HI_TH_LEVEL", v);
        writeDecimal(doc, "MEMORY", "LO_TH_LEVEL", v);
        EXPECT_EQ(doc.serialize(), before) << v; // the held text kept, no key made up
    }
}

// parseDecimal accepts a sign and an exponent, but refuses commas, hex, trailing text, inf, nan
// and overflow (1e999). parseInteger also refuses fractions and exponents, and any value outside
// int32: 2147483648 fails, while INT32_MIN is accepted.
TEST(IniValues, ParsingAcceptsWhatHandsWriteAndRefusesTheRest)
{
    const struct {
        const char* text;
        std::optional<double> decimal;
        std::optional<std::int32_t> integer;
    } cases[] = {
        {"12", 12, 12},          {"-3", -3, -3},          {"+4", 4, 4},
        {"1E-6", 1e-6, {}},      {"2.5e1", 25, {}},       {"1.0", 1, {}},
        {"0,5", {}, {}},         {"abc", {}, {}},         {"", {}, {}},
        {"inf", {}, {}},         {"nan", {}, {}},         {"1e999", {}, {}},
        {"2147483648", 2147483648.0, {}}, {"-2147483648", -2147483648.0, INT32_MIN},
        {"++1", {}, {}},         {"0x10", {}, {}},        {"5 apples", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseDecimal(c.text), c.decimal) << '"' << c.text << '"';
        EXPECT_EQ(parseInteger(c.text), c.integer) << '"' << c.text << '"';
    }
}

TEST(IniValues, TypedReadsFallBackToTheDefault)
{
    // D's blanks are trimmed by the parser; E is present but empty.
    const IniDocument doc = IniDocument::parse("[S]\nA=abc\nB=2\nC=-7\nD= 0.25 \nE=\n");
    EXPECT_EQ(readInteger(doc, "S", "A", 9), 9);
    EXPECT_EQ(readInteger(doc, "S", "missing", 9), 9);
    // Any nonzero integer reads as true (B=2). An empty value does not parse, so E takes the
    // default.
    EXPECT_TRUE(readBool(doc, "S", "B", false));
    EXPECT_FALSE(readBool(doc, "S", "E", false));
    // readIndex keeps 2 while it is below the count (3) and takes the default when it is not:
    // count 2 gives 1, and -7 gives 0.
    EXPECT_EQ(readIndex(doc, "S", "B", 3, 1), 2);
    EXPECT_EQ(readIndex(doc, "S", "B", 2, 1), 1);
    EXPECT_EQ(readIndex(doc, "S", "C", 5, 0), 0);
    // readClamped pulls -7 up to the lower bound 0, while text that does not parse takes the
    // default 50.
    EXPECT_EQ(readClamped(doc, "S", "C", 0, 100, 50), 0);
    EXPECT_EQ(readClamped(doc, "S", "A", 0, 100, 50), 50);
    EXPECT_EQ(readDecimal(doc, "S", "D", 1), 0.25);
    // An empty value is returned as it is; only a key that does not exist gives the default.
    EXPECT_EQ(readText(doc, "S", "E", "x"), "");
    EXPECT_EQ(readText(doc, "S", "F", "x"), "x");
}

} // namespace
} // namespace tavimo::files
