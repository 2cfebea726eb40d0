#pragma once

#include <QString>

// The skin manager: a Qt style sheet named after the skin, read from the skin folder
// and applied to the whole application. A missing file leaves the plain style.
class TSkin {
public:
    void setSkinDirectory(const QString& folder) { SkinDirectory = folder; }
    void setSkinName(const QString& name) { SkinName = name; }
    void setActive(bool active);
    bool active() const { return Active; }

    QString SkinDirectory;
    QString SkinName;

private:
    bool Active = false;
};
