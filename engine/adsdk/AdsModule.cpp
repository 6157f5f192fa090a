/*
 * Takes interstitial ads from load to close, one step per frame. A load is started on the loader
 * and kept with its due time; beginFrame lets a shown ad take the input, then turns due loads into
 * loaded or failed ads, then calls the handlers of the queued events. An ad's state changes at
 * once while its handlers hear of it through the shared event queue, so code that changes the
 * state has to queue the event too. One ad at most is on screen, and input and drawing both work
 * from the same layout.
 */
#include "engine/adsdk/AdsModule.h"

#include "engine/core/LevelLoader.h"
#include "engine/core/World.h"
#include "engine/input/InputModule.h"
#include "engine/platform/WebLinks.h"
#include "engine/store/StoreModule.h"
#include "engine/ui/UiModule.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace wf {

namespace {

// After input (which the overlay takes) and the stored settings, before the UI reads the touches.
const ModuleRegistration<AdsModule> kAdsModule(10);

// The same slack the world gives due times: frame times add up in floats.
constexpr double kDueSlack = 1e-6;

const char* const kNoFill = "No fill";
const char* const kNoUnit = "No ad unit id was given";

// What the simulated network does with one load; runs on the loading thread.
AdLoadOutcome serve(const AdNetworkSettings& settings, const std::string& unitId, std::uint64_t serial) {
    // The order decides which reason the game hears: a missing unit id comes before a configured
    // failure, and that before noFill. With fail set to "Network error" and noFill true, the
    // message is "Network error".
    if (unitId.empty()) return {false, kNoUnit, {}};
    if (!settings.fail.empty()) return {false, settings.fail, {}};
    if (settings.noFill) return {false, kNoFill, {}};
    return {true, {}, makeAdCreative(serial)};
}

DrawCommand rect(const Rect& r, const Color& c, const char* source) {
    DrawCommand d;
    d.kind = DrawCommand::Kind::Rect;
    d.rect = r;
    d.color = c;
    d.source = source;
    return d;
}

DrawCommand text(const Rect& r, std::string s, float size, TextAnchor align, const Color& c,
                 const char* source) {
    DrawCommand d;
    d.kind = DrawCommand::Kind::Text;
    d.rect = r;
    d.text = std::move(s);
    // Small windows would shrink text until it cannot be read, so 8 is the floor: size 26 at a
    // height of 180 scales to 6.5, rounds to 7 and becomes 8.
    d.fontSize = std::max(8, static_cast<int>(std::lround(size)));
    d.alignment = align;
    d.color = c;
    d.source = source;
    return d;
}

// Names that networkSettings reads from the store as floats; noFill is read as an integer and the
// rest as strings.
bool storesNumber(const std::string& name) {
    return name == "loadTime" || name == "countdown";
}

}  // namespace

AdsModule::AdsModule(World& world) : world_(world), loader_(makePlatformAdLoader()) {}

AdsModule::~AdsModule() {
    loads_.clear();  // before the loader, whose work they wait on
}

// ---- the SDK ----

void AdsModule::initialize(std::function<void()> done) {
    initialized_ = true;
    // Each call queues its own completion, so a second initialize is answered as well. `done` may
    // be empty; raiseEvents tests it before the call.
    events_.push_back({EventKind::Initialized, {}, {}, std::move(done)});
}

std::shared_ptr<Interstitial> AdsModule::createInterstitial(const std::string& unitId) {
    // The constructor is private, which rules out make_shared. The ad has to be owned by a
    // shared_ptr from the start, because load and show call shared_from_this.
    return std::shared_ptr<Interstitial>(new Interstitial(*this, unitId));
}

void AdsModule::warn(const std::string& text) {
    world_.log().warning(text);
}

void AdsModule::trace(const char* what, const Interstitial& ad, const std::string& message) {
    // Leaves before any JSON is built when nobody is tracing.
    if (!world_.tracing()) return;
    Json e{{"event", "ad"}, {"what", what}, {"unit", ad.unitId()}};
    if (!message.empty()) e["message"] = message;
    world_.trace(std::move(e));
}

void AdsModule::startLoad(std::shared_ptr<Interstitial> ad) {
    // The settings are read once per load, so a change made later affects the next load and not
    // this one.
    const AdNetworkSettings settings = networkSettings();
    // The serial also serves as the count of loads started, so it must go up once per load. The
    // first load gets 0.
    const std::uint64_t serial = serial_++;
    // The work gets copies only: it runs on the loading thread while the game goes on.
    AdLoader::Work work = [settings, unit = ad->unitId(), serial] { return serve(settings, unit, serial); };
    // The load holds the ad weakly, so a load under way does not keep an ad alive that the game
    // has dropped. Started at 10.0 with a loadTime of 1.5, it is due at 11.5.
    loads_.push_back({ad, world_.time().unscaledTime + settings.loadTime, loader_->start(std::move(work))});
    trace("load", *ad);
}

void AdsModule::startShow(std::shared_ptr<Interstitial> ad) {
    // This strong reference keeps the ad alive on screen even if the game lets go of its own
    // pointer.
    shown_ = std::move(ad);
    shownAt_ = world_.time().unscaledTime;
    const AdNetworkSettings settings = networkSettings();
    // The countdown and the address are copied, so they stay fixed while this ad is up even if the
    // settings change.
    countdown_ = settings.countdown;
    clickUrl_ = settings.clickUrl;
    tookTouches_ = false;
    // Presses left from an earlier ad must not act on this one.
    presses_.clear();
    events_.push_back({EventKind::Opening, shown_, {}, {}});
    trace("show", *shown_);
}

// ---- the network ----

AdNetworkSettings AdsModule::networkSettings() const {
    // All layers are written to one object in turn, so a bad value falls back to the layer below:
    // with loadTime 2 in the game file and 700 in the store, the store's is refused and 2 stays.
    AdNetworkSettings s;
    auto note = [this](const std::string& where, const std::string& why) {
        const std::string line = "ad network: " + where + ": " + why + "; the setting is ignored";
        // This function runs at each load and show, so the log is searched first to keep one bad
        // setting from being reported again and again.
        if (!world_.log().contains(line)) world_.log().warning(line);
    };
    const auto& sections = world_.game().sections;
    if (auto it = sections.find(AdNetworkSettings::kSection); it != sections.end() && it->second.is_object())
        for (auto& [key, value] : it->second.items())
            if (std::string why = s.set(key, value); !why.empty()) note("game file " + key, why);
    StoredSettings& store = settingsOf(world_);
    for (const std::string& name : AdNetworkSettings::names()) {
        const std::string key = AdNetworkSettings::kStorePrefix + name;
        if (!store.hasKey(key)) continue;
        Json value;
        if (storesNumber(name))
            value = store.getFloat(key, std::nanf(""));
        else if (name == "noFill")
            value = store.getInt(key, 0) != 0;
        else
            value = store.getString(key);
        // NaN is swapped for a string so that set refuses it with a readable "(not a number)" in
        // the warning.
        if (value.is_number_float() && std::isnan(value.get<double>())) value = "(not a number)";
        if (std::string why = s.set(name, value); !why.empty()) note("stored setting " + key, why);
    }
    for (const std::string& a : commandLine_) s.assign(a);  // checked when given
    return s;
}

void AdsModule::setCommandLineSettings(const std::vector<std::string>& assignments) {
    for (const std::string& a : assignments) {
        AdNetworkSettings scratch;
        // A fresh object tests the assignment before it is kept. The text is stored and not the
        // result, since networkSettings applies it again over the other layers; when a key is
        // given twice, the later one wins.
        if (std::string why = scratch.assign(a); !why.empty()) throw std::invalid_argument(why);
        commandLine_.push_back(a);
    }
}

void AdsModule::setLoader(std::unique_ptr<AdLoader> loader) {
    // Pending loads go first, while the loader that started them still exists, as in the
    // destructor.
    loads_.clear();
    loader_ = std::move(loader);
}

// ---- the frame ----

void AdsModule::beginFrame(World& world) {
    if (!overlayAdded_) {
        // The overlay is added once. Without a UI module the flag is still set, so the search is
        // not repeated.
        if (UiModule* ui = world.findModule<UiModule>()) ui->addOverlay([this](DrawList& out) { draw(out); });
        overlayAdded_ = true;
    }
    // This order gives the shortest delay: a close tapped in this frame, or a load that falls due
    // in it, raises its event in the same frame. An ad shown by a handler gets its first input in
    // the next one.
    if (shown_) takeInput();
    finishDueLoads();
    raiseEvents();
}

void AdsModule::finishDueLoads() {
    const double now = world_.time().unscaledTime;
    // In load order, so two loads due in one frame raise their events in the order they began.
    for (auto it = loads_.begin(); it != loads_.end();) {
        std::shared_ptr<Interstitial> ad = it->ad.lock();
        if (!ad) {  // the game dropped it: nobody is left to hear how it ends
            it = loads_.erase(it);
            continue;
        }
        // With a due time of 1.5 and frame times that add up to 1.4999995, the slack finishes the
        // load now and not a frame later.
        if (now + kDueSlack < it->due) {
            ++it;
            continue;
        }
        AdLoadOutcome outcome;
        try {
            // An exception becomes an ordinary failed outcome, so the failed handlers hear of it
            // and the ad can be loaded again.
            outcome = it->pending->collect();
        } catch (const std::exception& e) {
            outcome = {false, std::string("The ad network failed: ") + e.what(), {}};
        }
        it = loads_.erase(it);
        if (outcome.filled) {
            // The state is set before the event is raised, so isLoaded is already true when the
            // loaded handler asks.
            ad->state_ = Interstitial::State::Loaded;
            ad->creative_ = std::move(outcome.creative);
            events_.push_back({EventKind::Loaded, ad, {}, {}});
            trace("loaded", *ad);
        } else {
            ad->state_ = Interstitial::State::Failed;
            events_.push_back({EventKind::Failed, ad, outcome.message, {}});
            trace("failed", *ad, outcome.message);
        }
    }
}

void AdsModule::raiseEvents() {
    // Events raised by the handlers themselves wait for the next frame's event point.
    std::vector<Event> now;
    now.swap(events_);
    for (Event& e : now) {
        // The try covers one event: a handler that throws skips the remaining handlers of that
        // event, but later events are still raised.
        try {
            if (e.kind == EventKind::Initialized) {
                if (e.callback) e.callback();
                continue;
            }
            // Held for the call: a closed handler may drop the ad it is told about.
            std::shared_ptr<Interstitial> ad = e.ad.lock();
            // Events do not keep an ad alive. One whose ad is gone by now is dropped, the closed
            // event included, since closing clears shown_.
            if (!ad) continue;
            auto call = [](const std::vector<Interstitial::Handler>& handlers) {
                // The loop runs over a copy because a handler may subscribe another one, which
                // would move the vector under it. The new handler is first called at the next
                // event of its kind.
                for (const auto& h : std::vector<Interstitial::Handler>(handlers)) h();
            };
            switch (e.kind) {
                case EventKind::Loaded:
                    call(ad->loaded_);
                    break;
                case EventKind::Failed:
                    for (const auto& h : std::vector<Interstitial::FailHandler>(ad->failed_)) h(e.message);
                    break;
                case EventKind::Opening:
                    call(ad->opening_);
                    break;
                case EventKind::Closed:
                    call(ad->closed_);
                    break;
                case EventKind::Leaving:
                    call(ad->leaving_);
                    break;
                // Handled above; listed so that the switch covers all kinds.
                case EventKind::Initialized:
                    break;
            }
        } catch (const std::exception& ex) {
            world_.log().error(std::string("an ad event handler failed: ") + ex.what());
        }
    }
}

// ---- the overlay ----

std::optional<AdsModule::Layout> AdsModule::layout() const {
    if (!shown_) return std::nullopt;
    const Vec2 size = uiOf(world_).screenSize();
    // Sizes are written for a screen 720 high and scaled by `s`, so a height of 1440 doubles them.
    const float w = size.x, h = size.y, s = h / 720.0f;
    Layout l;
    l.screen = {0, 0, w, h};
    // The card: 16:9, as large as fits in 80% of the width and 70% of the height, centred.
    const float cardW = std::min(w * 0.8f, h * 0.7f * 16 / 9), cardH = cardW * 9 / 16;
    // At 1280 by 720 the height is the limit, 896 wide against 1024, so the card is 896 by 504 at
    // (192, 128): centred, then moved down by 20.
    l.card = {(w - cardW) / 2, (h - cardH) / 2 + 20 * s, cardW, cardH};
    const float bw = 230 * s, bh = 58 * s;
    l.button = {l.card.x + l.card.width - bw - 24 * s, l.card.y + l.card.height - bh - 22 * s, bw, bh};
    const double left = countdown_ - (world_.time().unscaledTime - shownAt_);
    // Rounds up, so 4.2 seconds left shows 5. Taking off the slack keeps 4.0000005 at 4. The
    // result is 0 only once the time is over, which is what makes the close control appear.
    l.secondsLeft = left > kDueSlack ? static_cast<int>(std::ceil(left - kDueSlack)) : 0;
    if (l.secondsLeft == 0) l.close = Rect{w - 88 * s, 16 * s, 72 * s, 72 * s};
    return l;
}

AdsModule::Control AdsModule::controlAt(const Layout& l, Vec2 p) const {
    if (l.close && l.close->contains(p)) return Control::Close;
    // The button is part of the card, so both give the same click. Before the close control
    // exists, a tap in its corner gives None.
    if (l.card.contains(p) || l.button.contains(p)) return Control::Card;
    return Control::None;
}

void AdsModule::takeInput() {
    Input& in = inputOf(world_);
    // The layout has a value here, since beginFrame calls this only while an ad is shown. Presses
    // and releases of one frame are tested against the same rectangles.
    const Layout l = *layout();
    // A control acts when the pointer that pressed it lets go over it, like a button.
    auto press = [&](int pointer, Vec2 at) { presses_[pointer] = controlAt(l, at); };
    auto release = [&](int pointer, Vec2 at, bool cancelled) {
        auto it = presses_.find(pointer);
        if (it == presses_.end()) return Control::None;  // pressed before the ad came up
        const Control pressed = it->second;
        presses_.erase(it);
        // Press and release must hit the same control. A finger put down in the corner before the
        // close control appeared was recorded as None, so lifting it afterwards closes nothing.
        return !cancelled && pressed == controlAt(l, at) ? pressed : Control::None;
    };
    Control act = Control::None;
    for (const Touch& t : in.touches()) {
        const Vec2 at = in.toTopLeft(t.position);
        if (t.phase == TouchPhase::Began)
            press(t.fingerId, at);
        else if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled)
            if (Control c = release(t.fingerId, at, t.phase == TouchPhase::Cancelled); c != Control::None)
                act = c;
    }
    // When the mouse is already reported as a touch, reading it here too would count its clicks
    // twice.
    if (!in.mouseAsTouch()) {
        // Down is read before up, so a click that starts and ends within one frame still counts.
        if (in.getMouseButtonDown(0)) press(-1, in.mousePositionTopLeft());
        if (in.getMouseButtonUp(0))
            if (Control c = release(-1, in.mousePositionTopLeft(), false); c != Control::None) act = c;
    }
    // Cleared after the overlay has read its input, so that the game sees none of it. The argument
    // is true only in the ad's first frame.
    in.clearFrame(!tookTouches_);
    tookTouches_ = true;
    // Acting comes last, because closing empties shown_ and presses_, which the code above uses.
    if (act != Control::None) activate(act);
}

void AdsModule::activate(Control c) {
    if (c == Control::Card) {
        // A click leaves the ad on screen, so another tap raises the leaving event again.
        trace("click", *shown_);
        events_.push_back({EventKind::Leaving, shown_, {}, {}});
        openWebAddress(world_, clickUrl_);
        return;
    }
    // The event and the trace need the ad, so shown_ is reset after them. The creative is emptied
    // here because the game may hold the closed ad for long.
    shown_->state_ = Interstitial::State::Closed;
    shown_->creative_ = {};
    events_.push_back({EventKind::Closed, shown_, {}, {}});
    trace("closed", *shown_);
    shown_.reset();
    presses_.clear();
}

void AdsModule::draw(DrawList& out) const {
    const std::optional<Layout> l = layout();
    if (!l) return;
    const float s = l->screen.height / 720.0f;
    const Color white{1, 1, 1, 1}, dim{0.72f, 0.75f, 0.8f, 1};
    out.commands.push_back(rect(l->screen, {0.05f, 0.06f, 0.08f, 1}, "Ad.Backdrop"));
    out.commands.push_back(text({24 * s, 18 * s, 300 * s, 40 * s}, "Advertisement", 26 * s,
                                TextAnchor::MiddleLeft, dim, "Ad.Label"));
    if (shown_->unitId() == kTestInterstitialUnit) {
        const Rect badge{236 * s, 22 * s, 110 * s, 32 * s};
        out.commands.push_back(rect(badge, {0.98f, 0.8f, 0.25f, 1}, "Ad.TestBadge"));
        out.commands.push_back(text(badge, "Test ad", 20 * s, TextAnchor::MiddleCenter,
                                    {0.12f, 0.1f, 0.05f, 1}, "Ad.TestBadge"));
    }

    // Without a picture the card is left out, but the backdrop, the label and the close control
    // are still drawn.
    if (const AdCreative& ad = shown_->creative_; ad.picture) {
        DrawCommand picture;
        picture.kind = DrawCommand::Kind::Image;
        picture.rect = l->card;
        picture.image = ad.picture;
        picture.source = "Ad.Card";
        out.commands.push_back(picture);
        const Rect band{l->card.x, l->card.y + l->card.height * 0.66f, l->card.width, l->card.height * 0.34f};
        out.commands.push_back(rect(band, {0, 0, 0, 0.5f}, "Ad.Card"));
        // Keeps the text clear of the button: at 1280 by 720 it is 834 - 192 - 48 = 594 wide,
        // starts at 220 and ends at 814.
        const float textW = l->button.x - band.x - 48 * s;
        out.commands.push_back(text({band.x + 28 * s, band.y + 14 * s, textW, 54 * s}, ad.headline, 44 * s,
                                    TextAnchor::MiddleLeft, white, "Ad.Headline"));
        out.commands.push_back(text({band.x + 28 * s, band.y + 68 * s, textW, 34 * s}, ad.tagline, 24 * s,
                                    TextAnchor::MiddleLeft, {0.9f, 0.92f, 0.95f, 1}, "Ad.Tagline"));
        out.commands.push_back(rect(l->button, ad.accent, "Ad.Button"));
        out.commands.push_back(
            text(l->button, "Learn more", 26 * s, TextAnchor::MiddleCenter, white, "Ad.Button"));
    }

    // The close control and the countdown take turns: the layout has one exactly when the other is
    // over.
    if (l->close) {
        out.commands.push_back(rect(*l->close, {1, 1, 1, 0.16f}, "Ad.Close"));
        out.commands.push_back(
            text(*l->close, "\u00d7", 56 * s, TextAnchor::MiddleCenter, white, "Ad.Close"));
    } else {
        out.commands.push_back(text({l->screen.width - 324 * s, 18 * s, 300 * s, 40 * s},
                                    "Close in " + std::to_string(l->secondsLeft), 24 * s,
                                    TextAnchor::MiddleRight, dim, "Ad.Countdown"));
    }
}

AdsModule& adsOf(World& world) {
    return world.module<AdsModule>();
}

}  // namespace wf
