#pragma once
// Initialisation files ("[Section]" lines, then "key=value" lines), read and
// written key by key as the Windows profile functions do: sections and keys
// are matched without regard to case, blanks around names and values are
// ignored, surrounding quotes are removed, the first of duplicated keys wins;
// lines end at CR, LF or CR LF. Texts are UTF-8; the file is Windows-1252
// unless a byte-order mark says UTF-8 or UTF-16 (the portable backend also
// keeps as UTF-8 a file whose bytes are UTF-8 and not all ASCII). Failed
// writes throw EOSError with the system's message.

#include <memory>
#include <string>

class ProfileFile {
public:
    virtual ~ProfileFile() = default;

    const std::string &FileName() const { return FFileName; }

    // The value, or Default when the key (or the file) is missing; an empty
    // value reads as empty. Trailing blanks of Default are dropped.
    virtual std::string ReadString(const std::string &Section, const std::string &Key,
                                   const std::string &Default) = 0;
    // Default when the key is missing or empty; otherwise the leading number
    // of the value (decimal, or hexadecimal after "0x"), trailing text ignored,
    // 0 when the value does not begin with a number.
    virtual int ReadInteger(const std::string &Section, const std::string &Key, int Default) = 0;
    virtual bool KeyExists(const std::string &Section, const std::string &Key) = 0;
    // Writes one key at once, creating the file, the section or the key.
    virtual void WriteString(const std::string &Section, const std::string &Key,
                             const std::string &Value) = 0;
    // From now on writes are checked at once but kept in memory, until
    // UpdateFile writes them all in one go.
    virtual void HoldWrites() = 0;
    // Writes what was held (nothing when no value changed) and ends holding.
    virtual void UpdateFile() = 0;

    void WriteInteger(const std::string &Section, const std::string &Key, int Value);
    void WriteFlag(const std::string &Section, const std::string &Key, bool Value);

protected:
    explicit ProfileFile(std::string FileName) : FFileName(std::move(FileName)) {}

private:
    std::string FFileName;
};

// The platform's backend for the file at FileName (nothing is read yet).
std::unique_ptr<ProfileFile> OpenProfileFile(const std::string &FileName);
