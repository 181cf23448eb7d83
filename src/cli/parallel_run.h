// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "messages.h"
#include "output.h"

// Work shared out to threads whose output comes out as one thread writes it: the parts of a
// large file of a batch or a history, the files of a folder. Each task writes into text held for
// it, and the tasks' texts are written in the tasks' order.
namespace kestova::cli {

// The folder scratch files are made in: TMPDIR, else /tmp.
std::string ScratchFolder();
// What a scratch file is called in messages: where it is, and how to choose another folder.
std::string ScratchFileName();
// A scratch file in ScratchFolder(), gone once closed; throws Error when none can be made.
FileHandle ScratchFile();
// Whether a scratch file can be made now.
bool ScratchFilesCanBeMade();

// How much of a text waiting for its turn is held in memory, unless told otherwise.
inline constexpr size_t kHeldTextInMemory = 256 << 10;

// Text held until its turn to be written: in memory up to a bound, past it in a scratch file.
class HeldText {
public:
    explicit HeldText(size_t memoryBound = kHeldTextInMemory) : bound_(memoryBound) {}
    // False once a write to the scratch file failed (a full disk, no scratch folder): the
    // text is then incomplete, and Error() says why.
    bool Append(std::string_view text);
    bool Failed() const { return static_cast<bool>(failure_); }
    const std::exception_ptr& Failure() const { return failure_; }
    bool Empty() const { return size_ == 0; }
    // Writes the text to `to`, its first `skip` bytes left out. Throws Error when it cannot.
    void WriteTo(std::FILE* to, uintmax_t skip = 0);
    // A stream that appends to this text: an Output over it keeps its own buffer.
    std::FILE* Stream();
    // The memory of a text written out, emptied, for another text to fill without asking the
    // system for its room again; and that memory given to a text not yet begun.
    std::string TakeMemory();
    void UseMemory(std::string memory);

private:
    size_t bound_;
    std::string memory_;
    FileHandle scratch_;
    FileHandle stream_;
    uintmax_t size_ = 0;
    std::exception_ptr failure_;
};

// Where a run's reports go: to standard error at once (after what the output holds so far),
// or held with a task's output until its turn.
class Reports {
public:
    explicit Reports(Output& out) : out_(out) {}
    Reports(Output& out, HeldText& held) : out_(out), held_(&held) {}
    // `text` as a line of standard error, its control characters escaped.
    void Say(std::string_view text);
    // A note: said unless --quiet asked for none.
    void SayNote(std::string_view text) {
        if (!Quiet()) {
            Say(text);
        }
    }
    // How many lines were said.
    long Said() const { return said_; }

private:
    Output& out_;
    HeldText* held_ = nullptr;
    long said_ = 0;
};

// What a task came to, as far as writing its output goes.
struct TaskEnd {
    // Its output begins with this many bytes of a header (CSV's first line) that only the
    // first task to write anything keeps.
    uintmax_t headerBytes = 0;
    // Its output begins with this many bytes of a separator (a JSON array's comma) that every
    // task keeps but the first to write anything.
    uintmax_t separatorBytes = 0;
    bool wroteOutput = false;
    std::exception_ptr stop = {};  // what ended the task: the run ends there, after its output
    bool textLost = false;  // some of its text found no room (no scratch file could be written)
};

// A task's work: it writes to `out`, says its reports to `reports`, and tells in `end` what
// it wrote. What it throws ends it: the run ends after its output.
using TaskWork = std::function<void(size_t task, Output& out, Reports& reports, TaskEnd& end)>;

// How much of a task's text RunStreaming holds in memory; the rest waits in a scratch file.
inline constexpr size_t kStreamedTextInMemory = 4 << 20;

// Runs tasks on several threads; what they write comes out in their order.
class ParallelRun {
public:
    // `count` tasks on at most `threads` threads, writing their rows in `style`.
    ParallelRun(size_t count, int threads, const PrintStyle& style);
    ~ParallelRun();

    // Runs every task and holds what each wrote. False when some task's text could not be
    // held (no room for scratch files): nothing is written then, and the caller may do the
    // work on one thread instead.
    bool RunAll(const TaskWork& work);
    // The tasks' ends after RunAll, in order.
    const std::vector<TaskEnd>& Ends() const { return ends_; }
    // Whether some task's output was written.
    bool WroteOutput() const { return headerWritten_; }
    // Writes what RunAll held, in the tasks' order, up to and including the first task that
    // stopped, whose error is then thrown.
    void WriteAll();

    // What becomes of a task's text when its turn comes.
    enum class Turn { Write, Skip, Stop };
    // Decides a task's turn, in the tasks' order, before its text is written; sets `error`
    // for Stop. It may say things on standard error: everything before the task is written.
    using TurnCheck =
        std::function<Turn(size_t task, const TaskEnd& end, std::exception_ptr& error)>;

    // Runs every task and writes each one's text as soon as those before it are written, so
    // that only the tasks under way are held, each up to `textInMemory` bytes in memory; stops
    // after a task that stopped, or at one that `check` stops, whose error (if it set one) is
    // then thrown.
    void RunStreaming(const TaskWork& work, const TurnCheck& check = {},
                      size_t textInMemory = kStreamedTextInMemory);

private:
    struct Held;
    // Writes one task's held text.
    void Write(Held& held, const TaskEnd& end);
    // Runs `worker` on this thread and as many more as the run has, up to one per task.
    void OnThreads(const std::function<void()>& worker) const;

    size_t count_;
    int threads_;
    std::vector<std::unique_ptr<Held>> held_;
    std::vector<TaskEnd> ends_;
    bool headerWritten_ = false;
    PrintStyle style_;
};

// Where standard output ends when it is a regular file of its own (not standard error's too)
// written at its end: what is written after it can be cut off again by CutOutputBackTo.
// Nothing for a pipe, a terminal, a file written in its middle, or one opened for appending,
// which others may append to as well.
std::optional<uintmax_t> OutputThatCanBeCut();
// Cuts standard output back to `size` bytes, to be written on from there. Throws Error when
// it cannot.
void CutOutputBackTo(uintmax_t size);

// The number of processors this process may run on.
int ProcessorCount();

// The threads a run takes: --jobs, else one per processor; at most 64.
int ThreadsFor(const std::optional<int>& jobs);

}  // namespace kestova::cli
