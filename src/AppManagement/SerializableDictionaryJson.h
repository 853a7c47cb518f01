#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The stored JSON form of a SerializableDictionary: one object with two
// parallel arrays, "_keys" and "_values". Values travel as JSON text, so the
// owner of the value type reads and writes its own records.
namespace SerializableDictionaryJson {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The i-th key with the i-th value's JSON text, in document order; a key with
// no value at its position is dropped. Nothing, with the reason in `error`,
// when the text is too large or nested too deep for the outside-JSON limits,
// is not such an object, or a key is not a string. Duplicates are
// kept in order, so that setting them in turn lets the later one win.
std::optional<Pairs> Read(const std::string& text, std::string& error);

// The object for these pairs; each value must be valid JSON text.
std::string Write(const Pairs& pairs, bool pretty);

}
