/*
 * Turns a request for files into a shared PickRequest that is filled from the queue, by the view,
 * or at once as a cancel, while a sequence on the asking component checks it each frame and then
 * calls back. Queued entries go ahead of the view. Nothing is delivered until `answered` is set.
 */
#include "platform/picker/FilePicker.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Component.h"

namespace zav::picker {
namespace {

// The parameters are taken by value so that they live on in the coroutine across its waits.
Sequence deliver(Ref<Component> asker, std::shared_ptr<PickRequest> request, std::function<void(Answer)> onAnswer) {
    co_await nextFrame();  // never inside the call that asked
    while (!request->answered) co_await nextFrame();
    if (asker) onAnswer(std::move(request->answer));
}

// A dot before the last slash belongs to a folder: "a.b/song" gives an empty string,
// "Mix/Song.MP3" gives "mp3".
std::string lowerExtension(const std::string& path) {
    size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

FilePicker& FilePicker::of(World& world) {
    if (auto* p = world.service<FilePicker>()) return *p;
    return world.addService(std::make_unique<FilePicker>());
}

void FilePicker::pickFiles(Component& asker, std::vector<std::string> types, bool multiple, std::function<void(Answer)> onAnswer) {
    auto request = std::make_shared<PickRequest>();
    request->types = std::move(types);
    request->multiple = multiple;
    if (!queued_.empty()) {
        Queued next = std::move(queued_.front());
        queued_.erase(queued_.begin());
        if (next.wait) waiting_.push_back(request);
        else give(*request, std::move(next.answer));
    } else if (view_) {
        view_->show(request);
    } else {
        request->answered = true;  // nothing queued and nobody to ask: cancelled
    }
    asker.startSequence(deliver(Ref<Component>(&asker), std::move(request), std::move(onAnswer)));
}

void FilePicker::give(PickRequest& request, Answer answer) {
    request.answer = std::move(answer);
    // A request for one file keeps only the first path of a longer answer.
    if (request.answer && !request.multiple && request.answer->size() > 1) request.answer->resize(1);
    request.answered = true;
}

// An open wait comes before the queue. A use count of 1 means that only the waiting list still
// holds the request, its sequence being gone.
void FilePicker::queueAnswer(Answer answer) {
    // An open request nobody waits for any more (its asker went away) takes no answer.
    while (!waiting_.empty() && waiting_.front().use_count() == 1) waiting_.erase(waiting_.begin());
    if (waiting_.empty()) {
        queued_.push_back(Queued{std::move(answer), false});
        return;
    }
    give(*waiting_.front(), std::move(answer));
    waiting_.erase(waiting_.begin());
}

// An empty list of types allows nothing, nor does a pattern not handled here, such as "image/png".
bool FilePicker::allows(const std::vector<std::string>& types, const std::string& path) {
    static const std::vector<std::string> audio = {"mp3", "wav", "ogg", "oga", "flac", "opus", "aiff", "aif"};
    const std::string ext = lowerExtension(path);
    for (const std::string& t : types) {
        if (t == "*/*" || t == "*") return true;
        if (t == "audio/*" && std::find(audio.begin(), audio.end(), ext) != audio.end()) return true;
        if (t == "audio/mpeg" && ext == "mp3") return true;
    }
    return false;
}

}  // namespace zav::picker
