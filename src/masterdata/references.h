#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvell::masterdata {

// A column of another table that holds an archive record's code.
struct Reference {
    const char* table;   // "mfljh"
    const char* column;  // "gysbm"
};

// A statement that returns a row for every row of the references that names `code`, in any
// letter case: codes are one code whatever their case, so a row naming "c001" uses "C001".
// A delete's in-use test.
std::string ReferencesTo(std::string_view code, const std::vector<Reference>& references);

}  // namespace korvell::masterdata
