#pragma once
// One opened key of the registry, holding typed values (text and 32-bit
// integers). Texts are UTF-8. Failures throw EOSError with the system's
// message; a value read as the other type fails as well.

#include <cstdint>
#include <memory>
#include <string>

enum class RegistryRoot { CurrentUser, LocalMachine };

class RegistryKey {
public:
    virtual ~RegistryKey() = default;

    // Empty when the value does not exist.
    virtual std::string ReadString(const std::string &Name) = 0;
    // Fails when the value does not exist.
    virtual std::uint32_t ReadInteger(const std::string &Name) = 0;
    virtual void WriteString(const std::string &Name, const std::string &Value) = 0;
    virtual void WriteInteger(const std::string &Name, std::uint32_t Value) = 0;
    // Releases the key; later reads and writes fail. Also done on destruction.
    virtual void Close() = 0;
};

// Opens Path (relative to Root; leading backslashes ignored), creating it
// when CanCreate is true.
std::unique_ptr<RegistryKey> OpenRegistryKey(RegistryRoot Root, const std::string &Path, bool CanCreate);
