// SPDX-License-Identifier: GPL-3.0-or-later
#include "watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/files.h"
#include "desktop_notifier.h"
#include "history.h"
#include "history/market_files.h"
#include "messages.h"
#include "reading/delimited_text.h"

namespace kestova::cli {
namespace {

namespace fs = std::filesystem;

// A one-shot run of the screen, its standard output taken as text; what it says on standard
// error goes there as it comes. Nothing (and the reason said) where the run failed.
std::optional<std::string> CapturedRun(const Options& options, const RatioList& ratios) {
    std::fflush(stdout);
    const int memory = ::memfd_create("kestova-watch", MFD_CLOEXEC);
    const int saved = ::dup(STDOUT_FILENO);
    if (memory < 0 || saved < 0 || ::dup2(memory, STDOUT_FILENO) < 0) {
        throw Error(std::string("cannot keep the screen's rows: ") + std::strerror(errno));
    }
    std::optional<std::string> text;
    try {
        RunHistory(options, ratios);
        text.emplace();
    } catch (const Error& e) {
        Say(WithRemedy(e));
    } catch (const std::exception& e) {
        Say(e.what());
    }
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    if (text) {
        const off_t size = ::lseek(memory, 0, SEEK_END);
        text->resize(static_cast<size_t>(std::max<off_t>(0, size)));
        if (size > 0 && ::pread(memory, text->data(), text->size(), 0) != size) {
            text.reset();
        }
    }
    ::close(memory);
    return text;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// The value of a JSON row's field: its text up to the next field at the row's top level.
std::string JsonField(const std::string& row, const std::string& name) {
    const std::string key = "\"" + name + "\":";
    const size_t at = row.find(key);
    if (at == std::string::npos) {
        return {};
    }
    size_t end = at + key.size();
    bool quoted = false;
    for (; end < row.size(); ++end) {
        const char c = row[end];
        if (c == '\\' && quoted) {
            ++end;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ',' || c == '}')) {
            break;
        }
    }
    return row.substr(at + key.size(), end - at - key.size());
}

// What makes an event the same event: near a level, the symbol and the level (not the price,
// which moves); a crossing, the symbol, the level, the date and the way.
std::string KeyOf(const std::string& row, const std::vector<std::string>& header, bool json,
                  bool crossed) {
    const std::vector<std::string> fields =
        crossed ? std::vector<std::string>{"symbol", "ratio", "level", "date", "direction"}
                : std::vector<std::string>{"symbol", "ratio", "level", "side"};
    std::string key;
    if (json) {
        for (const std::string& f : fields) {
            key += JsonField(row, f) + '\t';
        }
        return key;
    }
    FieldSplitter splitter;
    const std::vector<std::string_view>& cells = splitter.Split(row);
    for (const std::string& f : fields) {
        for (size_t k = 0; k < header.size() && k < cells.size(); ++k) {
            if (header[k] == f) {
                key += std::string(cells[k]) + '\t';
            }
        }
    }
    return key;
}

std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// The files watched through their folders with inotify: each file through its folder, so that
// one replaced by rename is seen; a folder of exports, itself.
class Folders {
public:
    explicit Folders(const std::vector<std::string>& paths)
        : notices_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (notices_ < 0) {
            throw Error(std::string("cannot watch the files: ") + std::strerror(errno));
        }
        for (const std::string& path : paths) {
            const fs::path p = fs::absolute(path);
            const bool folder = fs::is_directory(p);
            const fs::path dir = folder ? p : p.parent_path();
            const int wd = ::inotify_add_watch(
                notices_, dir.c_str(),
                IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_MODIFY | IN_CREATE);
            if (wd < 0) {
                throw Error("cannot watch " + dir.string() + ": " + std::strerror(errno));
            }
            folders_[wd] = dir;
            if (!folder) {
                names_.insert(p.filename().string());
            }
            watched_.push_back(p);
        }
    }
    ~Folders() { ::close(notices_); }
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    int Descriptor() const { return notices_; }
    // The notices come: true where a file watched was written (a removed one is said once).
    bool Read() {
        bool written = false;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t got; (got = ::read(notices_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                const std::string name = event->len > 0 ? event->name : "";
                if ((!names_.empty() && names_.count(name) == 0) || name.ends_with(".part") ||
                    name.ends_with(".tmp") || name.starts_with('.')) {
                    continue;  // another file of the folder, or one being made to be renamed
                }
                const fs::path path = folders_[event->wd] / name;
                if (event->mask & (IN_DELETE | IN_MOVED_FROM)) {
                    if (!fs::exists(path) && gone_.insert(path.string()).second) {
                        Say(path.string() + " was removed; its symbol is no longer watched");
                    }
                    changed_.erase(path.string());
                    continue;
                }
                gone_.erase(path.string());
                if (!name.empty()) {
                    changed_.insert(path.string());
                }
                written = true;
            }
        }
        return written;
    }
    // Every file written since the last reading (or, where none is known, every path watched)
    // as it stands now, and whether each ends a line.
    std::vector<FileStamp> Stamps(bool& whole) const {
        std::vector<FileStamp> stamps;
        whole = true;
        const auto stamp = [&](const fs::path& p) {
            stamps.push_back(StampOf(p));
            whole = whole && EndsWithLineEnd(p);
        };
        if (!changed_.empty()) {
            for (const std::string& p : changed_) {
                stamp(p);
            }
            return stamps;
        }
        for (const fs::path& p : watched_) {
            stamp(p);
        }
        return stamps;
    }
    // The files written since it was last asked, and forgets them.
    std::vector<std::string> TakeChanged() {
        std::vector<std::string> changed(changed_.begin(), changed_.end());
        changed_.clear();
        return changed;
    }

private:
    int notices_;
    std::map<int, fs::path> folders_;
    std::set<std::string> names_;  // the files watched in their folders; empty: all of a folder
    std::vector<fs::path> watched_;
    std::set<std::string> gone_;
    std::set<std::string> changed_;  // the files written since the last reading
};

// The screen's rows, each event once: the first reading whole (with its header), later ones
// their new events alone, JSON Lines with the time the change was seen.
class EventPrinter {
public:
    EventPrinter(bool json, bool crossed, bool notify) : json_(json), crossed_(crossed) {
        if (notify) {
            notifier_.emplace();
        }
    }
    void Print(const std::string& text, bool first) {
        const std::vector<std::string> lines = LinesOf(text);
        if (!json_ && !lines.empty()) {
            FieldSplitter splitter;
            header_.clear();
            for (const std::string_view cell : splitter.Split(lines.front())) {
                header_.emplace_back(cell);
            }
        }
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!json_ && i == 0) {
                out += first ? lines[i] + '\n' : std::string();
            } else if (!lines[i].empty() &&
                       seen_.insert(KeyOf(lines[i], header_, json_, crossed_)).second) {
                out += json_ && !first && lines[i].front() == '{'
                           ? "{\"seen\":\"" + Now() + "\"," + lines[i].substr(1) + '\n'
                           : lines[i] + '\n';
                if (notifier_ && !first) {
                    Notify(lines[i]);
                }
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }

private:
    // An event on the desktop: its symbol, then what happened at which level.
    void Notify(const std::string& row) {
        const auto field = [&](const std::string& name) {
            if (json_) {
                std::string value = JsonField(row, name);
                if (value.size() >= 2 && value.front() == '"') {
                    value = value.substr(1, value.size() - 2);
                }
                return value;
            }
            FieldSplitter splitter;
            const std::vector<std::string_view>& cells = splitter.Split(row);
            for (size_t k = 0; k < header_.size() && k < cells.size(); ++k) {
                if (header_[k] == name) {
                    return std::string(cells[k]);
                }
            }
            return std::string();
        };
        // Numbers as people read them: six digits at most, the distance in hundredths.
        const auto number = [&](const std::string& name, const char* format) {
            char text[48];
            std::snprintf(text, sizeof text, format,
                          std::fabs(std::strtod(field(name).c_str(), nullptr)));
            return std::string(text);
        };
        const std::string level = field("ratio") + " at " + number("level", "%.6g");
        const std::string body =
            crossed_ ? "closed " + field("direction") + " through " + level + ": close " +
                           number("close", "%.6g") + " on " + field("date")
                     : field("side") + " " + level + ": price " + number("price", "%.6g") + ", " +
                           number("distance_pct", "%.2f") + " % away";
        notifier_->Notify(field("symbol"), body);
    }

    std::optional<DesktopNotifier> notifier_;
    bool json_;
    bool crossed_;
    std::set<std::string> seen_;
    std::vector<std::string> header_;
};

}  // namespace

int RunWatch(const Options& options, const RatioList& ratios) {
    // The signals that end the watch are read, not caught: the loop ends where it stands.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &ending, nullptr);
    const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC);
    if (signals < 0) {
        throw Error(std::string("cannot watch the files: ") + std::strerror(errno));
    }
    Folders folders(options.historyPaths);
    const bool market = IsMarket(options.historyPaths);
    EventPrinter printer(options.format == Format::Jsonl, options.crossed.has_value(),
                         options.notify);
    if (const std::optional<std::string> first = CapturedRun(options, ratios)) {
        printer.Print(*first, true);
    }
    bool pending = false;
    std::vector<FileStamp> stamps;
    int held = 0;
    for (;;) {
        pollfd fds[2] = {{signals, POLLIN, 0}, {folders.Descriptor(), POLLIN, 0}};
        if (::poll(fds, 2, pending ? 300 : -1) < 0 && errno != EINTR) {
            throw Error(std::string("cannot watch the files: ") + std::strerror(errno));
        }
        if (fds[0].revents & POLLIN) {
            std::fflush(stdout);
            return 0;  // interrupted or told to stop: the output is whole
        }
        if (fds[1].revents & POLLIN) {
            if (folders.Read()) {
                pending = true;
                held = 0;
            }
            continue;
        }
        if (!pending) {
            continue;
        }
        // Quiet for a while: read again once every file holds its size and ends a line.
        bool whole = true;
        const std::vector<FileStamp> now = folders.Stamps(whole);
        if (now != stamps || (!whole && ++held < 3)) {
            stamps = now;
            continue;
        }
        pending = false;
        // A market's files written are read alone, as files of the market: the others' events
        // stand. Anything else (the user's one file) is read again whole.
        Options changed = options;
        changed.historyPaths = folders.TakeChanged();
        changed.market = true;
        const bool alone = market && !changed.historyPaths.empty() &&
                           std::all_of(changed.historyPaths.begin(), changed.historyPaths.end(),
                                       [](const std::string& p) { return fs::is_regular_file(p); });
        if (const std::optional<std::string> again =
                CapturedRun(alone ? changed : options, ratios)) {
            printer.Print(*again, false);
        }
    }
}

}  // namespace kestova::cli
