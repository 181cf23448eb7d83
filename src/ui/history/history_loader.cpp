// SPDX-License-Identifier: GPL-3.0-or-later
#include "history_loader.h"

#include <QFile>
#include <QPointer>

#include <utility>

namespace kestova {

QString HistoryRequest::Path() const {
    return QFile::decodeName(file);
}

HistoryLoader::HistoryLoader(QObject* parent) : QObject(parent) {}

HistoryLoader::~HistoryLoader() {
    // Every reader is asked to stop; each ends within a few thousand rows.
    for (auto& [generation, reader] : readers_) {
        reader.request_stop();
    }
    readers_.clear();  // joins them
}

void HistoryLoader::Load(HistoryRequest request) {
    Cancel();
    const quint64 generation = ++generation_;
    const QPointer<HistoryLoader> loader(this);
    readers_.emplace(
        generation,
        std::jthread([loader, generation, request = std::move(request)](std::stop_token stop) {
            std::optional<HistoryMove> history;
            std::optional<Error> error;
            try {
                history = FirstSymbolSwing(
                    request.file.toStdString(),
                    {request.dayOrder, request.encoding, request.columns, request.dateFormat},
                    request.symbol, stop);
            } catch (const Error& e) {
                error = e;
            } catch (const std::exception& e) {
                error = Error(e.what());
            }
            // Back on the loader's thread; a loader gone meanwhile takes nothing.
            QMetaObject::invokeMethod(
                loader,
                [loader, generation, request, history = std::move(history),
                 error = std::move(error)] {
                    if (!loader) {
                        return;
                    }
                    loader->Finish(generation);
                    if (generation != loader->generation_ ||
                        (error && error->Kind() == ErrorKind::Cancelled)) {
                        return;  // replaced, or stopped
                    }
                    loader->SetBusy(false);
                    if (history) {
                        emit loader->Loaded(request, *history);
                    } else {
                        emit loader->Failed(request, *error);
                    }
                },
                Qt::QueuedConnection);
        }));
    SetBusy(true);
}

void HistoryLoader::Cancel() {
    if (const auto reader = readers_.find(generation_); reader != readers_.end()) {
        reader->second.request_stop();
    }
    ++generation_;  // whatever comes back of it is stale
    SetBusy(false);
}

void HistoryLoader::Finish(quint64 generation) {
    // The reader that sent this is done: it ends as soon as it has.
    readers_.erase(generation);
}

void HistoryLoader::SetBusy(bool busy) {
    if (busy != busy_) {
        busy_ = busy;
        emit BusyChanged(busy);
    }
}

}  // namespace kestova
