#include "AppManagement/SerializableDictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares like == but is not std::equal_to, so the dictionary searches in order.
struct SameText {
    bool operator()(const std::string& a, const std::string& b) const { return a == b; }
};

// Both ways of finding a key (through the index, or in order) must behave the same.
template<typename Dictionary>
void ExpectDictionaryBehaviour(const char* kind)
{
    Dictionary d;
    d.Set("B", 1);
    d.Set("A", 2);
    d.Set("B", 3);
    ASSERT_EQ(d.Count(), 2u) << kind << ": a key set twice is one entry";
    EXPECT_EQ(d.Entries()[0].first, "B") << kind << ": entries stay in the order keys first came";
    EXPECT_EQ(*d.Find("B"), 3) << kind << ": the later value wins, in place";
    EXPECT_EQ(d.Find("b"), nullptr) << kind << ": keys compare with letter case";

    d.Clear();
    EXPECT_FALSE(d.Contains("A")) << kind << ": nothing is found after Clear";
    d.Set("A", 4);
    ASSERT_NE(d.Find("A"), nullptr) << kind << ": a key set after Clear is found";
    EXPECT_EQ(*d.Find("A"), 4) << kind << ": with its new value";
    EXPECT_EQ(d.Count(), 1u) << kind << ": Clear left nothing behind";
}

}

TEST(SerializableDictionary, IndexedAndOrderedLookupsKeepTheSameRules)
{
    ExpectDictionaryBehaviour<SerializableDictionary<std::string, int>>("indexed");
    ExpectDictionaryBehaviour<SerializableDictionary<std::string, int, SameText>>("in order");
}
