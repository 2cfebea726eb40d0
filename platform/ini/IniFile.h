#pragma once

#include <QString>
#include <memory>

namespace ini {

// A settings file with the classic profile semantics: section and key names match
// without letter case and surrounding blanks, values are read trimmed, the first of
// duplicate sections or keys wins. An object reads the file once, at its first read,
// and answers its later reads from that (open one for each command); every write reads
// the file afresh and goes to disk at once, changing one line (or adding one) and
// leaving every other byte as it was; a write that fails leaves the whole file as it was.
// One pair of double quotes around a value is dropped on reading. The text is
// Windows-1252, or UTF-8 when the file starts with a byte-order mark or its bytes
// are valid UTF-8 with multi-byte sequences; it is written back in the encoding it
// was read in. A file this class creates is private to its owner.
class IniFile {
public:
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(IniFile&&) noexcept = default;

    const QString& path() const { return path_; }

    // The default for a missing file, section or key. Never creates the file.
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Throws sys::Exception "Não foi possível gravar o arquivo <path>: <the system's reason>"
    // when the file cannot be written whole; the old file is then left byte for byte.
    void WriteString(const QString& section, const QString& key, const QString& value);

private:
    struct Snapshot;
    QString path_;
    mutable std::unique_ptr<const Snapshot> read_;
};

} // namespace ini
