// Forked processes that run a body over and over, for tests of what one
// process sees while others write. Every child is killed and reaped when the
// holder goes, whatever the test did.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

class Children {
public:
    Children() = default;
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;
    ~Children() { killAll(); }

    /// Runs `body` for ever in a new child process.
    template <class Body>
    void loop(Body body) {
        const pid_t child = fork();
        if (child == 0) {
            for (;;)
                body();
        }
        fChildren.push_back(child);
    }
    void killAll() {
        for (pid_t child : fChildren) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        fChildren.clear();
    }

private:
    std::vector<pid_t> fChildren;
};
