/*
 * Wraps one open key under a root key through the wide-character registry calls, converting every
 * name and value between UTF-8 and UTF-16 at that boundary. OpenKey replaces the open key and
 * records its result code; every read and write works on that key only, falling back to a default
 * or ERROR_INVALID_HANDLE when none is open. Integer and boolean reads share one helper that
 * accepts exactly four bytes of data.
 */
#include "product/Registry.h"

#include "util/WideText.h"

#include <algorithm>
#include <cstring>
#include <vector>

void TRegistry::SetRootKey(HKEY root) {
    key_.reset();
    openError_ = ERROR_SUCCESS;
    root_ = root;
}

bool TRegistry::OpenKey(const std::string& path) {
    HKEY parent = key_ ? key_.get() : root_;
    std::string relative = path;
    if (!relative.empty() && relative[0] == '\\') {
        parent = root_;
        relative.erase(0, 1);
    }
    HKEY opened = nullptr;
    const LONG rc = RegCreateKeyExW(parent, Widen(relative).c_str(), 0, nullptr,
                                    REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &opened,
                                    nullptr);
    // The old key may be the parent, so it is closed only after the new one is open.
    key_.reset(rc == ERROR_SUCCESS ? opened : nullptr);
    // Stored on success too, so after a good open OpenError reads ERROR_SUCCESS again.
    openError_ = rc;
    return static_cast<bool>(key_);
}

bool TRegistry::ValueExists(const std::string& name) const {
    return key_ && RegQueryValueExW(key_.get(), Widen(name).c_str(), nullptr, nullptr, nullptr,
                                    nullptr) == ERROR_SUCCESS;
}

std::string TRegistry::ReadString(const std::string& name) const {
    if (!key_) return {};
    const std::wstring wideName = Widen(name);
    DWORD size = 0, type = REG_NONE;
    // The first query only asks for the size; a zero-byte value reads as empty without a second
    // call.
    if (RegQueryValueExW(key_.get(), wideName.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        size == 0)
        return {};
    // Two spare zero bytes past the data make a string stored without its terminator still end
    // inside the buffer: "ab" stored as 4 bytes gets a 6-byte buffer.
    std::vector<char> data(size + sizeof(wchar_t), '\0');
    if (RegQueryValueExW(key_.get(), wideName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return {};
    // The value may have changed size in between; never read beyond what arrived.
    const std::size_t count = std::min<std::size_t>(size, data.size() - sizeof(wchar_t));
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) {
        // Not text to the system: its bytes as the ANSI reading takes them, up to a zero.
        std::string bytes(data.data(), count);
        const std::size_t zero = bytes.find('\0');
        if (zero != std::string::npos) bytes.resize(zero);
        return Utf8FromAnsi(bytes);
    }
    // Whole characters only: an odd count such as 7 bytes gives 3 characters, the stray byte
    // dropped.
    std::wstring text(count / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    const std::size_t zero = text.find(L'\0');
    if (zero != std::wstring::npos) text.resize(zero);
    return Narrow(text);
}

std::optional<std::int32_t> TRegistry::ReadFourBytes(const std::string& name) const {
    if (!key_) return std::nullopt;
    DWORD size = 0;
    const std::wstring wideName = Widen(name);
    // The type is not checked: any four-byte value, REG_DWORD or binary, is read as an integer.
    if (RegQueryValueExW(key_.get(), wideName.c_str(), nullptr, nullptr, nullptr, &size) !=
            ERROR_SUCCESS ||
        size != 4)
        return std::nullopt;
    std::int32_t value = 0;
    // Capping size at the buffer keeps the second query from writing past value if the value has
    // grown since the first.
    size = sizeof value;
    if (RegQueryValueExW(key_.get(), wideName.c_str(), nullptr, nullptr,
                         reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        size != 4)
        return std::nullopt;
    return value;
}

std::int32_t TRegistry::ReadInteger(const std::string& name, std::int32_t missing) const {
    return ReadFourBytes(name).value_or(missing);
}

bool TRegistry::ReadBool(const std::string& name, bool missing) const {
    const std::optional<std::int32_t> value = ReadFourBytes(name);
    return value ? *value != 0 : missing;
}

long TRegistry::WriteString(const std::string& name, const std::string& value) {
    if (!key_) return ERROR_INVALID_HANDLE;
    const std::wstring wide = Widen(value);
    // The byte count includes the terminating zero: "ab" is written as 6 bytes.
    return RegSetValueExW(key_.get(), Widen(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

long TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
    if (!key_) return ERROR_INVALID_HANDLE;
    return RegSetValueExW(key_.get(), Widen(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                   sizeof value);
}
