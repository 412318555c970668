#pragma once

#include <cstdio>
#include <string>

namespace korvell::test {

// What `ldd` prints for `program`: the shared libraries it is linked with. False when ldd
// could not be run or failed (`out` then holds what it printed).
inline bool LinkedLibraries(const std::string& program, std::string& out) {
    out.clear();
    FILE* p = ::popen(("ldd '" + program + "'").c_str(), "r");
    if (!p) return false;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    return ::pclose(p) == 0;
}

}  // namespace korvell::test
