// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel_run.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "base/error.h"
#include "messages.h"

namespace kestova::cli {

// Runs numbered tasks on several threads while their output and reports appear in task order, as
// if they had run one after another. Each task writes into its own HeldText, which keeps text in
// memory up to a bound and then moves to a scratch file. RunAll holds everything until WriteAll is
// called, whereas RunStreaming writes each task as soon as its turn comes and limits how far the
// others run ahead. Errors are stored with the task or the held text and thrown again on the
// calling thread.
std::string ScratchFolder() {
    const char* folder = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as not set.
    return folder && *folder ? folder : "/tmp";
}

std::string ScratchFileName() {
    return "a scratch file in " + ScratchFolder() +
           " (TMPDIR names another folder; --jobs 1 needs none)";
}

FileHandle ScratchFile() {
    std::string name = ScratchFolder() + "/kestova-levels.XXXXXX";
    // mkostemp replaces the X's in place, so it needs the string's own buffer, and the unlink
    // below then uses the real name.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        throw Error("cannot make " + ScratchFileName() + ": " + std::strerror(errno));
    }
    ::unlink(name.c_str());  // gone once closed, however the run ends
    FileHandle file(::fdopen(fd, "w+b"));
    if (!file) {
        // errno is saved first because close may change it. The descriptor has to be closed by
        // hand, as no stream owns it yet.
        const int error = errno;
        ::close(fd);
        throw Error("cannot make " + ScratchFileName() + ": " + std::strerror(error));
    }
    return file;
}

bool ScratchFilesCanBeMade() {
    try {
        ScratchFile();
        return true;
    } catch (const Error&) {
        return false;
    }
}

namespace {

// Writes bytes [skip, end) of the scratch file `from` to `to`: in the kernel where it can, so
// that the bytes never pass through this process.
void CopyScratch(std::FILE* from, std::FILE* to, uintmax_t skip) {
    // sendfile works on the descriptors beneath the streams. Unflushed bytes of the source would
    // be missing from the copy, and those of the target would come out after it.
    if (std::fflush(from) != 0 || std::fflush(to) != 0) {
        throw Error(std::string("cannot write the output: ") + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(::fileno(from), &st) == 0) {
        auto offset = static_cast<off_t>(skip);
        while (offset < st.st_size) {
            const ssize_t sent = ::sendfile(::fileno(to), ::fileno(from), &offset,
                                            static_cast<size_t>(st.st_size - offset));
            if (sent <= 0) {
                // EINVAL and ENOSYS mean that the kernel cannot copy between these two files, so
                // the loop ends and the plain copy takes over. Other errors are real failures.
                if (sent < 0 && errno != EINVAL && errno != ENOSYS) {
                    throw Error(std::string("cannot write the output: ") + std::strerror(errno));
                }
                break;
            }
        }
        if (offset >= st.st_size) {
            return;
        }
        // sendfile has moved the offset past what it sent, so the plain copy goes on from there
        // and repeats nothing.
        skip = static_cast<uintmax_t>(offset);
    }
    if (::fseeko(from, static_cast<off_t>(skip), SEEK_SET) != 0) {
        throw CannotRead("a scratch file", std::strerror(errno));
    }
    std::vector<char> block(1 << 20);
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), from);
        if (got == 0) {
            if (std::ferror(from)) {
                throw CannotRead("a scratch file", std::strerror(errno));
            }
            return;
        }
        if (std::fwrite(block.data(), 1, got, to) != got) {
            throw Error(std::string("cannot write the output: ") + std::strerror(errno));
        }
    }
}

ssize_t AppendToHeld(void* cookie, const char* data, size_t size) {
    if (!static_cast<HeldText*>(cookie)->Append(std::string_view(data, size))) {
        errno = ENOSPC;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

bool HeldText::Append(std::string_view text) {
    // The first failure is final: later text is refused too, so the held text never has a gap in
    // the middle.
    if (failure_) {
        return false;
    }
    size_ += text.size();
    // Once a scratch file exists, all further text goes there, even if it would fit in memory;
    // otherwise the order would be lost. With a bound of 65,536, 65,000 bytes held and 600 more
    // make 65,600 and open the file.
    if (!scratch_ && memory_.size() + text.size() <= bound_) {
        memory_.append(text);
        return true;
    }
    try {
        if (!scratch_) {
            scratch_ = ScratchFile();
        }
        // What the memory holds goes first, then the text; a write that fails is said once the
        // task's turn comes.
        for (const std::string_view part : {std::string_view(memory_), text}) {
            if (!part.empty() &&
                std::fwrite(part.data(), 1, part.size(), scratch_.get()) != part.size()) {
                throw Error("cannot write " + ScratchFileName() + ": " + std::strerror(errno));
            }
        }
        memory_.clear();
        memory_.shrink_to_fit();
        // Flushing now brings a full disk to light in this call, where it can be recorded as the
        // failure.
        if (std::fflush(scratch_.get()) != 0) {
            throw Error("cannot write " + ScratchFileName() + ": " + std::strerror(errno));
        }
    } catch (const Error&) {
        failure_ = std::current_exception();
        return false;
    }
    return true;
}

void HeldText::WriteTo(std::FILE* to, uintmax_t skip) {
    if (stream_) {
        std::fflush(stream_.get());
    }
    // A failure is thrown before anything is written, so no part of an incomplete text gets out.
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    if (scratch_) {
        CopyScratch(scratch_.get(), to, skip);
        return;
    }
    if (skip < memory_.size() &&
        std::fwrite(memory_.data() + skip, 1, memory_.size() - skip, to) != memory_.size() - skip) {
        throw Error(std::string("cannot write the output: ") + std::strerror(errno));
    }
}

std::FILE* HeldText::Stream() {
    if (!stream_) {
        // The stream keeps this object's address as its cookie, so the object must not move
        // afterwards. Held objects live behind unique_ptr for their whole life, which keeps the
        // address fixed.
        stream_.reset(::fopencookie(this, "wb", {nullptr, AppendToHeld, nullptr, nullptr}));
        if (!stream_) {
            throw Error(std::string("cannot hold the output: ") + std::strerror(errno));
        }
        std::setvbuf(stream_.get(), nullptr, _IONBF, 0);  // the Output over it buffers
    }
    return stream_.get();
}

std::string HeldText::TakeMemory() {
    memory_.clear();
    return std::move(memory_);
}

void HeldText::UseMemory(std::string memory) {
    memory.clear();
    memory_ = std::move(memory);
}

void Reports::Say(std::string_view text) {
    ++said_;
    const std::string line = LineToSay(text);
    if (held_) {
        held_->Append(line);
        return;
    }
    // Output written before the report goes out first, so the two keep their order on a terminal.
    out_.Flush();
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// One task's output and reports.
struct ParallelRun::Held {
    explicit Held(size_t outputBound = kHeldTextInMemory) : output(outputBound) {}
    HeldText output;
    HeldText reports{64 << 10};
};

ParallelRun::ParallelRun(size_t count, int threads, const PrintStyle& style)
    : count_(count), threads_(threads), style_(style) {}
ParallelRun::~ParallelRun() = default;

namespace {

// Runs one task into what is held for it; an error the task did not catch ends it.
TaskEnd RunTask(size_t task, HeldText& output, HeldText& reports, const TaskWork& work,
                const PrintStyle& style) {
    TaskEnd end;
    {
        Output out(output.Stream(), style, ScratchFileName(), 64 << 10);
        Reports said(out, reports);
        try {
            work(task, out, said, end);
        } catch (...) {
            end.stop = std::current_exception();
        }
        try {
            out.Finish();
        } catch (const Error&) {
            // The held text knows it failed.
        }
    }
    end.textLost = output.Failed() || reports.Failed();
    return end;
}

}  // namespace

void ParallelRun::OnThreads(const std::function<void()>& worker) const {
    const size_t workers = std::min(static_cast<size_t>(std::max(threads_, 1)), count_);
    if (workers <= 1) {
        worker();
        return;
    }
    // Every worker on a thread of its own, the caller waiting: a caller that works as well
    // starts at once, before the scheduler has moved the threads it made, and the two share a
    // core for the first tens of milliseconds.
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (size_t t = 0; t < workers; ++t) {
        threads.emplace_back(worker);
    }
    for (std::thread& t : threads) {
        t.join();
    }
}

bool ParallelRun::RunAll(const TaskWork& work) {
    held_.clear();
    for (size_t i = 0; i < count_; ++i) {
        held_.push_back(std::make_unique<Held>());
    }
    ends_.assign(count_, {});
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next++) < count_;) {
            ends_[i] = RunTask(i, held_[i]->output, held_[i]->reports, work, style_);
        }
    };
    OnThreads(worker);
    return std::none_of(ends_.begin(), ends_.end(),
                        [](const TaskEnd& end) { return end.textLost; });
}

void ParallelRun::Write(Held& held, const TaskEnd& end) {
    held.output.WriteTo(stdout, headerWritten_ ? end.headerBytes : end.separatorBytes);
    headerWritten_ = headerWritten_ || end.wroteOutput;
    if (std::fflush(stdout) != 0) {
        throw Error(std::string("cannot write the output: ") + std::strerror(errno));
    }
    held.reports.WriteTo(stderr);
}

void ParallelRun::WriteAll() {
    for (size_t i = 0; i < held_.size(); ++i) {
        Write(*held_[i], ends_[i]);
        held_[i].reset();
        // The task that stopped has its output and reports written first; those after it are not
        // written.
        if (ends_[i].stop) {
            std::rethrow_exception(ends_[i].stop);
        }
    }
}

void ParallelRun::RunStreaming(const TaskWork& work, const TurnCheck& check, size_t textInMemory) {
    // A few tasks ahead of the one whose turn it is, and no more: what waits is held.
    const size_t ahead = static_cast<size_t>(std::max(threads_, 1)) * 4;
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0;       // the next task to start
    size_t written = 0;    // tasks written so far
    bool writing = false;  // a thread writes the tasks whose turn has come
    bool stopped = false;
    std::vector<std::unique_ptr<Held>> held(count_);
    std::vector<std::optional<TaskEnd>> ends(count_);
    std::vector<std::string> spare;  // the memory of texts written, for the tasks to come
    std::exception_ptr writeFailure;

    auto worker = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopped || next >= count_ || next < written + ahead; });
            if (stopped || next >= count_) {
                return;
            }
            const size_t task = next++;
            // Only a few tasks wait at a time: their text stays in memory longer.
            held[task] = std::make_unique<Held>(textInMemory);
            Held& mine = *held[task];
            if (!spare.empty()) {
                mine.output.UseMemory(std::move(spare.back()));
                spare.pop_back();
            }
            lock.unlock();
            TaskEnd end = RunTask(task, mine.output, mine.reports, work, style_);
            lock.lock();
            ends[task] = std::move(end);
            // Whoever finishes the task whose turn it is writes it, and those after it that
            // are done. One thread writes at a time, and without the lock: the others start
            // their next tasks meanwhile.
            while (!writing && !stopped && written < count_ && ends[written]) {
                writing = true;
                const size_t turn = written;
                lock.unlock();
                Turn verdict = Turn::Write;
                std::exception_ptr refused;
                std::exception_ptr failure;
                try {
                    verdict = check ? check(turn, *ends[turn], refused) : Turn::Write;
                    if (verdict == Turn::Write) {
                        Write(*held[turn], *ends[turn]);
                    } else if (verdict == Turn::Skip) {
                        ends[turn]->stop = nullptr;  // passed over whole, its end with it
                    }
                } catch (...) {
                    failure = std::current_exception();
                }
                lock.lock();
                writing = false;
                if (failure || verdict == Turn::Stop) {
                    writeFailure = failure ? failure : refused;
                    stopped = true;
                    break;
                }
                spare.push_back(held[turn]->output.TakeMemory());
                held[turn].reset();
                ++written;
                if (ends[turn]->stop) {
                    stopped = true;
                }
                changed.notify_all();
            }
            changed.notify_all();
        }
    };
    OnThreads(worker);
    if (writeFailure) {
        std::rethrow_exception(writeFailure);
    }
    for (size_t i = 0; i < written; ++i) {
        if (ends[i]->stop) {
            std::rethrow_exception(ends[i]->stop);
        }
    }
}

std::optional<uintmax_t> OutputThatCanBeCut() {
    struct stat out {};
    struct stat err {};
    if (std::fflush(stdout) != 0 || ::fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode)) {
        return std::nullopt;
    }
    // Its reports would be written among the output, in another order than one thread's.
    if (::fstat(STDERR_FILENO, &err) == 0 && err.st_dev == out.st_dev && err.st_ino == out.st_ino) {
        return std::nullopt;
    }
    // Opened for appending (>> log), others may append to it too: cut back, their lines would
    // go with the output. Written in its middle (1<>file), the bytes after would be cut off.
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_APPEND) != 0 ||
        ::lseek(STDOUT_FILENO, 0, SEEK_CUR) != out.st_size) {
        return std::nullopt;
    }
    return static_cast<uintmax_t>(out.st_size);
}

void CutOutputBackTo(uintmax_t size) {
    if (std::fflush(stdout) != 0 || ::ftruncate(STDOUT_FILENO, static_cast<off_t>(size)) != 0 ||
        ::lseek(STDOUT_FILENO, static_cast<off_t>(size), SEEK_SET) < 0) {
        throw Error(std::string("cannot write the output: ") + std::strerror(errno));
    }
}

int ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts the processors this process may use, which can be fewer than the
    // machine has.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    // hardware_concurrency may return 0 when the number is unknown, hence the lower bound.
    return std::max(1u, std::thread::hardware_concurrency());
}

int ThreadsFor(const std::optional<int>& jobs) {
    // The cap of 64 holds for a typed number as well: --jobs 100 gives 64 threads.
    return std::min(jobs.value_or(ProcessorCount()), 64);
}

}  // namespace kestova::cli
