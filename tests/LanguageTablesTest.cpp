#include <gtest/gtest.h>

#include <string>

#include "operator/LanguageTables.h"
#include "operator/LineAddress.h"

namespace bpconf::op {
namespace {

TEST(LanguageTables, CodePageListsHave35ItemsWithTheSameCodes) {
    const auto chinese = BuildCodePageList(kChinese);
    const auto english = BuildCodePageList(kEnglish);
    ASSERT_EQ(chinese.size(), 35u);
    ASSERT_EQ(english.size(), 35u);
    for (std::size_t i = 0; i < 35; ++i) {
        EXPECT_EQ(chinese[i].substr(0, 3), english[i].substr(0, 3)) << i;
    }
    EXPECT_EQ(chinese[kDefaultCodePageIndex], "15,CP936 [简体中文]");
    EXPECT_EQ(english[kDefaultCodePageIndex], "15, CP936 [simplified Chinese]");
}

TEST(LanguageTables, AnyLanguageButExactlyChineseGivesTheEnglishTexts) {
    EXPECT_EQ(BuildCodePageList("Chinese"), BuildCodePageList(kEnglish));
    EXPECT_EQ(BuildCodePageList(""), BuildCodePageList(kEnglish));
    EXPECT_NE(BuildCodePageList(kChinese), BuildCodePageList(kEnglish));
}

TEST(LanguageTables, FontTypeItemsInEitherLanguage) {
    EXPECT_EQ(FontTypeItems(kChinese), (std::vector<std::string>{"等宽", "不等宽"}));
    EXPECT_EQ(FontTypeItems(kEnglish), (std::vector<std::string>{"Width", "Unequal width"}));
}

// A line's address: the forms a station may be given, and how it is shown (never its password).
TEST(LineAddress, AcceptedFormsAndShownWithoutPassword) {
    const struct {
        std::string address;
        bool accepted;
        std::string shown;
    } cases[] = {
        {"postgresql://bpconf@line-db/bpconf_line?sslmode=verify-full", true,
         "postgresql://bpconf@line-db/bpconf_line?sslmode=verify-full"},
        {"postgres://bpconf:pw@line-db:5433/line", true, "postgres://bpconf:***@line-db:5433/line"},
        {"postgresql:///bpconf_line?host=/var/run/postgresql", true,
         "postgresql:///bpconf_line?host=/var/run/postgresql"},
        {"postgresql://u@h/d?password=pw&sslmode=require", true,
         "postgresql://u@h/d?password=***&sslmode=require"},
        {"host=/tmp/s port=5432 dbname=line password=pw user=u", true,
         "host=/tmp/s port=5432 dbname=line password=*** user=u"},
        {"host=h password = pw dbname=line", true, "host=h password = *** dbname=line"},
        {"host=h password='p w\\'x' dbname=line", true, "host=h password=*** dbname=line"},
        {"postgresq://bpconf:pw@line-db/x", false, "postgresq://bpconf:***@line-db/x"},
        {"mysql://line-db/x", false, "mysql://line-db/x"},
        {"line-db", false, "line-db"},
        {"=x", false, "=x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShownLineAddress(c.address), c.shown) << c.address;
        const std::string english = LineAddressProblem(kEnglish, c.address);
        const std::string chinese = LineAddressProblem("chinese", c.address);
        EXPECT_EQ(english.empty(), c.accepted) << c.address;
        EXPECT_EQ(chinese.empty(), c.accepted) << c.address;
        if (!c.accepted) {
            EXPECT_NE(english.find("'" + c.shown + "' is not a PostgreSQL address"),
                      std::string::npos)
                << english;
            EXPECT_NE(chinese.find("“" + c.shown + "”不是 PostgreSQL 地址"), std::string::npos)
                << chinese;
            EXPECT_EQ(english.find("pw@"), std::string::npos) << english;
        }
    }
}

}  // namespace
}  // namespace bpconf::op
