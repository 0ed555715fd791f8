#include "ui/ErrorReport.h"

#include "util/WideText.h"

#include <windows.h>

#include <cctype>
#include <typeinfo>

namespace ui {

namespace {

// Reads one <source-name> (a length, then that many characters) at `at`; false when none is
// there.
bool SourceName(const std::string& m, std::size_t& at, std::string& out) {
    std::size_t length = 0, i = at;
    while (i < m.size() && std::isdigit(static_cast<unsigned char>(m[i])))
        length = length * 10 + static_cast<std::size_t>(m[i++] - '0');
    if (i == at || length == 0 || m.size() - i < length) return false;
    out.assign(m, i, length);
    at = i + length;
    return true;
}

// The name of a class type from its mangled form, as the source writes it: "9EAbortErr",
// "St9bad_alloc", "N2ui6EErrorE" and abi-tagged names such as "NSt7__cxx1112basic_stringB5cxx11E".
// Template arguments and other forms are not read: the mangled text is the answer then. (The
// library's general demangler weighs 46 KB, more than this program's own error handling
// needs.)
std::string DemangleClassName(const std::string& m) {
    std::string result, part;
    std::size_t at = 0;
    const bool nested = !m.empty() && m[0] == 'N';
    if (nested) ++at;
    if (m.compare(at, 2, "St") == 0) {
        result = "std";
        at += 2;
    }
    do {
        if (!SourceName(m, at, part)) return m;
        if (!result.empty()) result += "::";
        result += part;
        while (at < m.size() && m[at] == 'B') { // an abi tag: not part of the written name
            ++at;
            if (!SourceName(m, at, part)) return m;
        }
    } while (nested && at < m.size() && m[at] != 'E');
    if (nested ? at + 1 != m.size() || m[at] != 'E' : at != m.size()) return m;
    return result;
}

} // namespace

std::string ErrorClassName(const std::exception& e) {
    std::string s = DemangleClassName(typeid(e).name());
    // Our error types live in no namespace; the library's read better without "std::".
    if (s.rfind("std::", 0) == 0) s.erase(0, 5);
    return s;
}

namespace {
void Show(const std::string& className) {
    const std::string text = "Exception " + className;
    ShowMessageBox(nullptr, text, nullptr, MB_TASKMODAL | MB_ICONERROR);
}
} // namespace

void ShowErrorReport(const std::exception& e) {
    Show(ErrorClassName(e));
}
void ShowUnknownErrorReport() {
    Show("Exception");
}

} // namespace ui
