#pragma once
// Long work that runs on a thread of its own while the window answers: the window shows its
// progress, offers Cancel, and takes its outcome once it has ended.

#include <string>

class BackgroundWork {
public:
    virtual ~BackgroundWork() = default;
    virtual std::string progressText() const = 0; // as the work stands now
    virtual int permille() const = 0;             // the share done, in thousandths
    virtual bool ended() const = 0;
    virtual void cancel() = 0; // the work ends soon after, its outcome dropped
};
