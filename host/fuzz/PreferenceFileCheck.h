#pragma once
// PreferenceFileCheck: what must hold for any bytes stored as the preference file. The bytes
// become the current device's preference file; the file is read and every key of the table
// is read by its kind; then:
//   - the codec's readers read the bytes as the parsing library's tree does: both refuse, or
//     both give the same value (reals bit for bit);
//   - the file reads as the codec reads the same bytes (a dictionary root, or empty), and a
//     second read gives the same dictionary;
//   - an absent key gives its default, a value of the key's own kind reads as itself, and an
//     array, dictionary, date or data gives the default (a colour: none);
//   - the values read, stored again in either encoding, read back as the same values;
//   - the dictionary read, encoded again, decodes to itself whenever the writer accepts it.
// The fuzz target runs it on every input and the suite runs it on every input the fuzzer
// ever kept, so a broken rule shows the same way in both.
#include <optional>
#include <string>
#include <string_view>

namespace duskwell {

class PreferenceFileCheck {
public:
    // The first rule that broke, said in words, or nothing. Needs a device (its folder is
    // written to).
    static std::optional<std::string> run(std::string_view bytes);
};

} // namespace duskwell
