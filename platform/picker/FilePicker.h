#pragma once
// The file picker: a person picks one or several files of given types ("audio/*"), or
// cancels. The answer comes on the main thread in a later frame, never inside the call,
// and only while the component that asked is still there (destroying it, or deactivating
// its object, drops the answer).
//
// Who answers: an answer queued beforehand (`queueAnswer`, the script command
// `pick PATH...` / `pick cancel`), one per request in order, so that a script plays the
// same in a window as headless; else a view installed by the desktop player (a file list
// in the window). A request that finds neither is cancelled. A queued wait (`queueWait`,
// `pick wait`) leaves its request open instead, until the next answer given: so a recording
// of a person answering in the file list replays with the answer on the same frame.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace zav {
class Component;
}

namespace zav::picker {

// The picked paths, or nothing when the person cancelled.
using Answer = std::optional<std::vector<std::string>>;

struct PickRequest {
    std::vector<std::string> types;  // MIME patterns: "audio/*", "audio/mpeg"
    bool multiple = false;
    Answer answer;
    bool answered = false;
};

// What shows a picker to a person. It sets `answered` (and `answer`) when the person is done,
// on the main thread; the request lives until then.
class PickerView {
public:
    virtual ~PickerView() = default;
    virtual void show(std::shared_ptr<PickRequest> request) = 0;
};

class FilePicker : public World::Service {
public:
    static constexpr int kServiceKey = 0;
    // The world's picker, made on first use.
    static FilePicker& of(World& world);

    // Asks for files; `onAnswer` runs in a later frame with the answer, unless `asker` is gone.
    void pickFiles(Component& asker, std::vector<std::string> types, bool multiple, std::function<void(Answer)> onAnswer);

    // The answer the next request receives, before any view is asked; or, while a request
    // taken by a wait is still open, that request's answer.
    void queueAnswer(Answer answer);
    // The next request stays open until an answer is given.
    void queueWait() { queued_.push_back(Queued{{}, true}); }
    size_t queuedAnswers() const { return queued_.size(); }
    void setView(std::unique_ptr<PickerView> view) { view_ = std::move(view); }

    // Whether `path` names a file the types allow, by its extension ("audio/*": the sound
    // files the decoders read). Views use it to show only what may be picked.
    static bool allows(const std::vector<std::string>& types, const std::string& path);

private:
    struct Queued {
        Answer answer;
        bool wait = false;
    };
    static void give(PickRequest& request, Answer answer);
    std::vector<Queued> queued_;
    std::vector<std::shared_ptr<PickRequest>> waiting_;  // taken by a wait, still open
    std::unique_ptr<PickerView> view_;
};

}  // namespace zav::picker
