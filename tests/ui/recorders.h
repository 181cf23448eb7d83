#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "application.h"
#include "shell.h"

namespace kestova::testing_support {

// Records what would have been shown in a box, so no modal loop ever blocks a test.
class RecordingPrompter : public Prompter {
public:
    void ShowMessage(const QString& text) override { messages.push_back(text); }
    void ShowError(const QString& text) override { errors.push_back(text); }

    std::vector<QString> messages;
    std::vector<QString> errors;
};

// Records what would have been handed to the desktop.
class RecordingShell : public Shell {
public:
    struct Request {
        QString target;
        QWidget* parent;
    };
    void Open(const QString& target, QWidget* parent) override {
        requests.push_back({target, parent});
    }

    std::vector<Request> requests;
};

// What the application object's last-resort handler reported; no test but the one of the
// handler itself should leave anything here.
extern RecordingPrompter backstop;

// A private folder for data.ini, removed after the test.
class IniFolder {
public:
    IniFolder() { dir_.setAutoRemove(true); }
    std::filesystem::path Path() const {
        return std::filesystem::path(dir_.path().toStdString()) / "data.ini";
    }
    std::filesystem::path Folder() const { return dir_.path().toStdString(); }

    void Write(const std::string& content) const {
        std::ofstream(Path(), std::ios::binary) << content;
    }
    std::string Read() const {
        std::ifstream in(Path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool Exists() const { return std::filesystem::exists(Path()); }
    size_t Entries() const {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(Folder()),
                                                 std::filesystem::directory_iterator()));
    }

private:
    QTemporaryDir dir_;
};

}  // namespace kestova::testing_support
