// The SPC settings in the configuration's SPC section: what is written reads
// back the same, and a hand-edited value that does not read leaves its
// default (never a crash, never a half value).
#include "stats/spc_config.h"

#include <gtest/gtest.h>

namespace {

using namespace tavimo;
using sinks::SpcConfig;
using sinks::SpcRules;

// Prepends the SPC header so each case string holds only key lines; the parsed document then
// contains that one section.
SpcConfig read(const std::string& section)
{
    return sinks::readSpcConfig(files::IniDocument::parse("[SPC]\r\n" + section));
}

TEST(SpcConfig, WrittenSettingsReadBack)
{
    SpcConfig c;
    c.subgroupSize = 5;
    c.rules = SpcRules::WesternElectric;
    c.baseline = 40;
    c.spec[3] = spc::SpecLimits{-0.05, 0.15, 0.05};
    // A spec with no target must be written as an empty ID7_TARGET key, not omitted.
    c.spec[7] = spc::SpecLimits{1.25, 2.5, std::nullopt};
    // The path holds non-ASCII text, a space and an '=', and the LIMITS key must still read back
    // unchanged.
    c.limitsFile = "/data/管理限界/line 2=a.json";
    // The document already holds another section, so writing SPC must leave ENVIRONMENT's LANGUAGE
    // untouched.
    files::IniDocument doc = files::IniDocument::parse("[ENVIRONMENT]\r\nLANGUAGE=1\r\n");
    sinks::writeSpcConfig(doc, c);
    const SpcConfig back = sinks::readSpcConfig(doc);
    EXPECT_TRUE(back == c);
    EXPECT_EQ(doc.value("ENVIRONMENT", "LANGUAGE"), "1");
    EXPECT_EQ(doc.value("SPC", "ID3_LSL"), "-0.05");
    EXPECT_EQ(doc.value("SPC", "ID3_TARGET"), "0.05");
    EXPECT_EQ(doc.value("SPC", "ID7_TARGET"), "");
    EXPECT_EQ(doc.value("SPC", "RULES"), "we");
    EXPECT_EQ(doc.value("SPC", "LIMITS"), "/data/管理限界/line 2=a.json");
    // Forgotten again: an empty key, read back as none.
    c.limitsFile.clear();
    // Rewriting the same document must overwrite LIMITS with an empty value rather than keep the
    // old path.
    sinks::writeSpcConfig(doc, c);
    EXPECT_EQ(doc.value("SPC", "LIMITS"), "");
    EXPECT_TRUE(sinks::readSpcConfig(doc) == c);
}

TEST(SpcConfig, BadValuesKeepTheDefaults)
{
    struct Case {
        const char* section;
        int subgroup;
        SpcRules rules;
        std::size_t baseline;
        bool spec0;
    };
    // Defaults are subgroup 1, Western Electric, baseline 25 and no spec. Rejected here: subgroup
    // 0, 26, trailing text or overflow; baselines 1, 1001 and -3; LSL equal to USL; nan or inf; an
    // LSL alone. Accepted: subgroup 25, baseline 2, padded '-1.5' and '2e-1'.
    const Case cases[] = {
        {"", 1, SpcRules::WesternElectric, 25, false},
        {"SUBGROUP=0\r\nRULES=WE\r\nBASELINE=1\r\n", 1, SpcRules::WesternElectric, 25, false},
        {"SUBGROUP=26\r\nRULES=\r\nBASELINE=1001\r\n", 1, SpcRules::WesternElectric, 25, false},
        {"SUBGROUP=5x\r\nRULES=none\r\nBASELINE=-3\r\n", 1, SpcRules::None, 25, false},
        {"SUBGROUP=25\r\nRULES=nelson\r\nBASELINE=2\r\nID0_LSL=1\r\nID0_USL=1\r\n", 25, SpcRules::Nelson, 2, false},
        {"SUBGROUP=99999999999999999999\r\nID0_LSL=abc\r\nID0_USL=2\r\n", 1, SpcRules::WesternElectric, 25, false},
        {"ID0_LSL=nan\r\nID0_USL=inf\r\n", 1, SpcRules::WesternElectric, 25, false},
        {"ID0_LSL=1\r\n", 1, SpcRules::WesternElectric, 25, false},
        {"ID0_LSL= -1.5 \r\nID0_USL=2e-1\r\nID0_TARGET=x\r\n", 1, SpcRules::WesternElectric, 25, true},
    };
    for (const Case& k : cases) {
        const SpcConfig c = read(k.section);
        EXPECT_EQ(c.subgroupSize, k.subgroup) << k.section;
        EXPECT_EQ(c.rules, k.rules) << k.section;
        EXPECT_EQ(c.baseline, k.baseline) << k.section;
        EXPECT_EQ(c.spec[0].has_value(), k.spec0) << k.section;
    }
    // The list checks only that spec[0] exists; this re-read checks the values parsed from the
    // padded and exponent forms.
    const SpcConfig last = read("ID0_LSL= -1.5 \r\nID0_USL=2e-1\r\nID0_TARGET=x\r\n");
    EXPECT_EQ(last.spec[0]->lower, -1.5);
    EXPECT_EQ(last.spec[0]->upper, 0.2);
    EXPECT_FALSE(last.spec[0]->target); // a target that does not read is none
}

TEST(SpcConfig, RulesAreTheSetsNamed)
{
    // Western Electric holds rule 4 but not 5, Nelson reaches rule 8, and None holds no rule from
    // 1 to 8.
    EXPECT_TRUE(sinks::ruleSet(SpcRules::WesternElectric).has(4));
    EXPECT_FALSE(sinks::ruleSet(SpcRules::WesternElectric).has(5));
    EXPECT_TRUE(sinks::ruleSet(SpcRules::Nelson).has(8));
    for (int r = 1; r <= 8; ++r) EXPECT_FALSE(sinks::ruleSet(SpcRules::None).has(r));
}

} // namespace
