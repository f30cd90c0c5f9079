#pragma once

#include "Settings/SettingsServices.h"

#include <QList>
#include <QPointer>

#include <functional>

// The system's answers as a test sets them.
struct FakeProbe final : SettingsProbe {
    int agents = 0;
    bool cursor = false;
    bool paste = true;
    int connectedAgents() override { return agents; }
    bool cursorAvailable() override { return cursor; }
    bool canPaste() override { return paste; }
};

// A clock the test moves: work scheduled for later runs when the test advances past its time.
struct FakeScheduler final : SettingsScheduler {
    struct Job {
        int at;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    int now = 0;
    QList<Job> jobs;

    void after(int ms, QObject* context, std::function<void()> work) override
    {
        jobs.append({now + ms, context, std::move(work)});
    }

    void advance(int ms)
    {
        const int until = now + ms;
        for (;;) {
            auto next = std::min_element(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.at < b.at; });
            if (next == jobs.end() || next->at > until)
                break;
            Job job = *next;
            jobs.erase(next);
            now = job.at;
            if (job.context)
                job.work();
        }
        now = until;
    }
};
