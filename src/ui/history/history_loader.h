// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "history/file_move.h"

namespace kestova {

// What to read: a price history file (its path's bytes, as given: a name need not be UTF-8),
// in the day order the user gave for it, and the symbol wanted of a file of many (else its
// first).
struct HistoryRequest {
    QByteArray file;
    DayOrder dayOrder = DayOrder::Unknown;
    std::optional<std::string> symbol = {};
    // The encoding and the columns' roles the user gave where the reader could not tell them.
    std::optional<std::string> encoding = {};
    std::optional<std::vector<std::string>> columns = {};
    // The dates' format the user took where the reader's own formats read them wrong.
    std::optional<std::string> dateFormat = {};
    // `symbol` is the one last viewed in the file, not one asked for.
    bool symbolRemembered = false;
    // The file shown, read again because it was written: what the user chose stays, and a
    // failure leaves the last reading on screen.
    bool reload = false;
    // The path as the window shows it.
    QString Path() const;
};

// Reads price histories on a thread of its own, so that a large file leaves the window
// answering. The newest request wins: a new one stops the reading of the one before, whose
// result is never reported. Cancel() and the destructor stop the reading at once, without
// waiting for the file's end. Results come back on the loader's thread, through its signals.
class HistoryLoader : public QObject {
    Q_OBJECT

public:
    explicit HistoryLoader(QObject* parent = nullptr);
    ~HistoryLoader() override;

    // Starts reading `request`, in place of any request still being read.
    void Load(HistoryRequest request);
    // Stops the reading under way, if any; nothing is reported of it.
    void Cancel();
    // True while a request is being read.
    bool Busy() const { return busy_; }
    // Counts the requests made: a result or a question about one older than the newest is
    // stale.
    quint64 Generation() const { return generation_; }

signals:
    void Loaded(const kestova::HistoryRequest& request, const kestova::HistoryMove& history);
    void Failed(const kestova::HistoryRequest& request, const kestova::Error& error);
    // Busy() changed.
    void BusyChanged(bool busy);

private:
    void Finish(quint64 generation);
    void SetBusy(bool busy);

    quint64 generation_ = 0;
    bool busy_ = false;
    std::map<quint64, std::jthread> readers_;  // by generation; stopped ones until they end
};

}  // namespace kestova
