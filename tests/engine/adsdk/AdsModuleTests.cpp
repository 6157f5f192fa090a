// The SDK and its simulated network: loads end on time with the network's answer, every event
// reaches the game on the main thread at the start of a frame whatever the loading thread does,
// and the settings come from the game file, the stored settings and the command line.

#include "engine/adsdk/AdsModule.h"
#include "engine/store/StoreModule.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace wf {
namespace {

// Wraps a loader, noting the thread each load's work runs on and holding it up if asked.
class WatchedLoader final : public AdLoader {
public:
    WatchedLoader(std::unique_ptr<AdLoader> inner, std::chrono::milliseconds hold = {})
        : inner_(std::move(inner)), hold_(hold) {}
    // Passes the inner loader a wrapped piece of work that notes its thread, waits and then does
    // the real work, so it runs on whatever thread the inner loader uses. The wrapper captures
    // this, so the loader has to outlive the loads it started.
    std::unique_ptr<Pending> start(Work work) override {
        return inner_->start([this, work = std::move(work)] {
            {
                // The lock covers just the list and is released before the wait, so a test reading
                // workThreads is not held up by a slow load.
                std::lock_guard lock(mutex);
                workThreads.push_back(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(hold_);
            return work();
        });
    }
    std::mutex mutex;
    std::vector<std::thread::id> workThreads;  // guarded by mutex

private:
    // Declared after the mutex and the list, so it is destroyed before them and both still exist
    // while the inner loader shuts down.
    std::unique_ptr<AdLoader> inner_;
    std::chrono::milliseconds hold_;
};

// What an ad's handlers heard: "frame event" lines, the thread of each, and whether a component hook was
// running.
struct Heard {
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
    // Stays true once a single event has come during a hook, whatever the later events do.
    bool insideAHook = false;
};

// Attaches one handler per event, each with its own copy of note. They hold the world and h by
// reference, so both must still exist whenever an event is raised. The frame number is read when
// the event comes, giving lines such as "3 a loaded".
void listen(World& w, Interstitial& ad, Heard& h, const std::string& name = "") {
    auto note = [&w, &h, name](const std::string& what) {
        h.lines.push_back(std::to_string(w.time().frameCount) + " " + name + what);
        h.threads.push_back(std::this_thread::get_id());
        h.insideAHook |= w.currentComponent() != nullptr;
    };
    ad.onLoaded([note] { note("loaded"); });
    ad.onFailedToLoad([note](const std::string& m) { note("failed: " + m); });
    ad.onOpening([note] { note("opening"); });
    ad.onClosed([note] { note("closed"); });
    ad.onLeavingApplication([note] { note("leaving"); });
}

// The handlers go on before load() so that no event can be missed. Keep the returned pointer:
// letting go of it while the ad is loading abandons the load.
std::shared_ptr<Interstitial> loadAd(TestWorld& w, Heard& h,
                                     const std::string& unit = AdsModule::kTestInterstitialUnit,
                                     const std::string& name = "") {
    AdsModule& ads = adsOf(w.world());
    auto ad = ads.createInterstitial(unit);
    listen(w.world(), *ad, h, name);
    ad->load(ads.buildRequest());
    return ad;
}

TEST(AdsModule, ALoadEndsAtTheFrameItIsDueWithEventsOnTheMainThreadOnly) {
    TestWorld w;
    auto loader = std::make_unique<WatchedLoader>(std::make_unique<ThreadAdLoader>());
    // Moving the unique_ptr hands over ownership but leaves the object where it is, so this
    // reference stays good for as long as the module keeps the loader.
    WatchedLoader& watched = *loader;
    adsOf(w.world()).setLoader(std::move(loader));
    adsOf(w.world()).setCommandLineSettings({"loadTime=0.1", "countdown=0"});
    w.step();
    Heard h;
    auto ad = loadAd(w, h);  // after frame 1, at 0.02 s: due at 0.12 s, the start of frame 6
    EXPECT_EQ(ad->state(), Interstitial::State::Loading);
    // Frames are 0.02 s long, so four more steps reach frame 5 at 0.10 s, still short of the 0.12
    // s at which the load is due.
    w.step(4);
    EXPECT_TRUE(h.lines.empty());
    EXPECT_FALSE(ad->isLoaded());
    w.step();
    EXPECT_EQ(h.lines, std::vector<std::string>{"6 loaded"});
    EXPECT_TRUE(ad->isLoaded());

    ad->show();
    // The opening event does not come from inside show() but at the start of the next frame,
    // number 7.
    w.step();
    EXPECT_EQ(h.lines.back(), "7 opening");

    const std::thread::id main = std::this_thread::get_id();
    {
        // The list was written on another thread, so it is read under the same mutex.
        std::lock_guard lock(watched.mutex);
        ASSERT_EQ(watched.workThreads.size(), 1u);
        EXPECT_NE(watched.workThreads[0], main) << "the load's work runs on the loading thread";
    }
    for (std::thread::id t : h.threads) EXPECT_EQ(t, main) << "an event was raised on the loading thread";
    EXPECT_FALSE(h.insideAHook) << "events come at the start of the frame, outside every hook";
}

TEST(AdsModule, EventsComeAtTheSameFramesWhateverTheLoadingThreadDoes) {
    // Plays one fixed script with the given loader and returns the event lines, so that runs with
    // different loaders can be compared.
    auto run = [](std::unique_ptr<AdLoader> loader) {
        TestWorld w;
        adsOf(w.world()).setLoader(std::move(loader));
        adsOf(w.world()).setCommandLineSettings({"loadTime=0.06"});
        Heard h;
        // The three pointers are kept although nothing reads them, since a dropped ad would report
        // nothing.
        auto a = loadAd(w, h, AdsModule::kTestInterstitialUnit, "a ");
        w.step(2);
        auto b = loadAd(w, h, "", "b ");
        // The new time applies to loads started from here on. Ad a is due at 0.06 s, frame 3; b
        // started at 0.04 s and keeps its 0.06, so it is due at 0.10 s, frame 5; c is due at the
        // next frame, 3, and comes after a because it started later.
        adsOf(w.world()).setCommandLineSettings({"loadTime=0"});
        auto c = loadAd(w, h, AdsModule::kTestInterstitialUnit, "c ");
        w.step(6);
        return h.lines;
    };
    // Loading on the main loop gives the reference result; both threaded runs have to match it
    // line for line.
    const std::vector<std::string> onTheMainLoop = run(std::make_unique<MainLoopAdLoader>());
    EXPECT_EQ(onTheMainLoop,
              (std::vector<std::string>{"3 a loaded", "3 c loaded", "5 b failed: No ad unit id was given"}));
    EXPECT_EQ(run(std::make_unique<ThreadAdLoader>()), onTheMainLoop);
    // The hold is 40 ms of real time, while the steps advance simulated time, so the loading
    // thread may well still be busy when a load falls due.
    EXPECT_EQ(run(std::make_unique<WatchedLoader>(std::make_unique<ThreadAdLoader>(),
                                                  std::chrono::milliseconds(40))),
              onTheMainLoop)
        << "a slow loading thread is waited for, not reported later";
}

TEST(AdsModule, AFailedLoadCarriesTheNetworkMessage) {
    struct Case {
        std::string setting, unit, message;
    };
    for (const Case& c :
         std::vector<Case>{{"fail=Network error", AdsModule::kTestInterstitialUnit, "Network error"},
                           {"noFill=true", AdsModule::kTestInterstitialUnit, "No fill"},
                           {"fail=", "", "No ad unit id was given"}}) {
        SCOPED_TRACE(c.setting);
        TestWorld w;
        adsOf(w.world()).setCommandLineSettings({c.setting, "loadTime=0"});
        Heard h;
        auto ad = loadAd(w, h, c.unit);
        // The failure comes in frame 1; the two further steps show that it is reported once.
        w.step(3);
        EXPECT_EQ(h.lines, std::vector<std::string>{"1 failed: " + c.message});
        EXPECT_EQ(ad->state(), Interstitial::State::Failed);
        // A failed ad has nothing to show, so show() must leave the screen free.
        ad->show();
        w.step();
        EXPECT_FALSE(adsOf(w.world()).showing());
    }
}

TEST(AdsModule, AnAdDroppedWhileLoadingIsAbandonedQuietly) {
    TestWorld w;
    adsOf(w.world()).setCommandLineSettings({"loadTime=0.04"});
    Heard h;
    auto ad = loadAd(w, h);
    EXPECT_EQ(adsOf(w.world()).loadsPending(), 1);
    ad.reset();
    // The load would have been due at 0.04 s, in frame 2, so five steps go well past the point
    // where an event could have come.
    w.step(5);
    EXPECT_TRUE(h.lines.empty());
    EXPECT_EQ(adsOf(w.world()).loadsPending(), 0);
}

TEST(Interstitial, LoadsOnceShowsOnlyOnceLoadedAndOneAdAtATime) {
    TestWorld w;
    AdsModule& ads = adsOf(w.world());
    ads.setCommandLineSettings({"loadTime=0.04"});
    Heard h;
    auto first = loadAd(w, h, AdsModule::kTestInterstitialUnit, "first ");
    // The second call is refused with a log line while the first load runs on, so the count of
    // started loads stays at 1.
    first->load(ads.buildRequest());
    EXPECT_TRUE(w.logged("can load only once until it fails"));
    EXPECT_EQ(ads.loadsStarted(), 1);

    first->show();  // not loaded yet: nothing, and nothing waits to be shown
    auto second = loadAd(w, h, AdsModule::kTestInterstitialUnit, "second ");
    w.step(4);
    EXPECT_FALSE(ads.showing());
    // Both loads start at time 0 and take 0.04 s, which is frame 2; within the frame they report
    // in the order they were started.
    EXPECT_EQ(h.lines, (std::vector<std::string>{"2 first loaded", "2 second loaded"}));

    first->show();
    second->show();
    EXPECT_TRUE(w.logged("an ad is already on screen"));
    // A refused show() does not use up the ad: second is still loaded. The first one changed to
    // Showing inside its own show() call, with no step in between, and no longer counts as loaded.
    EXPECT_TRUE(second->isLoaded());
    EXPECT_EQ(first->state(), Interstitial::State::Showing);
    EXPECT_FALSE(first->isLoaded());
}

TEST(AdsModule, InitialisingCompletesAtTheNextEventPoint) {
    TestWorld w;
    AdsModule& ads = adsOf(w.world());
    EXPECT_FALSE(ads.initialized());
    // Frame numbers are not negative, so -1 stands for a callback that has not run yet. The module
    // counts as initialized at once, but the callback waits for the next frame.
    long doneAt = -1;
    ads.initialize([&] { doneAt = w->time().frameCount; });
    EXPECT_TRUE(ads.initialized());
    EXPECT_EQ(doneAt, -1);
    w.step();
    EXPECT_EQ(doneAt, 1);
}

// ---- settings ----

TEST(AdNetworkSettings, LayersAreTheGameFileThenTheStoredSettingsThenTheCommandLine) {
    TestWorld w;
    GameData game;
    game.scenes = {"scenes/menu.json"};
    // The layers set different keys, so each final value tells where it came from: loadTime goes
    // from 2 to 3 to 0.5, fail stops at the stored text, countdown keeps the file's 4, and
    // clickUrl, set by none of them, keeps its default.
    game.sections["adNetwork"] = Json{{"loadTime", 2}, {"countdown", 4}, {"fail", "from the game file"}};
    w->setGame(game);
    AdsModule& ads = adsOf(w.world());
    EXPECT_EQ(ads.networkSettings().loadTime, 2);
    EXPECT_EQ(ads.networkSettings().fail, "from the game file");

    settingsOf(w.world()).setFloat("adNetwork.loadTime", 3);
    settingsOf(w.world()).setString("adNetwork.fail", "from the store");
    // The flag is stored as a whole number, and 1 reads back as true.
    settingsOf(w.world()).setInt("adNetwork.noFill", 1);
    ads.setCommandLineSettings({"loadTime=0.5"});
    // The settings are worked out again on each request, so changes made after the earlier calls
    // are seen here.
    const AdNetworkSettings s = ads.networkSettings();
    EXPECT_EQ(s.loadTime, 0.5f);
    EXPECT_EQ(s.fail, "from the store");
    EXPECT_TRUE(s.noFill);
    EXPECT_EQ(s.countdown, 4);
    EXPECT_EQ(s.clickUrl, "https://example.org/");
}

TEST(AdNetworkSettings, AWrongSettingIsRefusedWithTheReason) {
    struct Case {
        std::string assignment, reason;
    };
    // The reasons are matched as parts of the message, so the text around them may vary. The cases
    // cover a wrong type, both ends of the 0 to 600 range, an address of another kind, a misspelt
    // key and a missing value.
    for (const Case& c : std::vector<Case>{
             {"loadTime=soon", "loadTime: expected a number of seconds, got 'soon'"},
             {"loadTime=-1", "loadTime: expected 0 to 600 seconds, got -1.0"},
             {"countdown=1e9", "countdown: expected 0 to 600 seconds"},
             {"noFill=yes", "noFill: expected true or false, got 'yes'"},
             {"clickUrl=javascript:alert(1)", "clickUrl: expected an http:// or https:// address"},
             {"laodTime=1", "unknown ad network setting 'laodTime' (did you mean 'loadTime'?)"},
             {"loadTime", "expected KEY=VALUE, got 'loadTime'"},
         }) {
        AdNetworkSettings s;
        EXPECT_NE(s.assign(c.assignment).find(c.reason), std::string::npos)
            << c.assignment << " gave: " << s.assign(c.assignment);
        EXPECT_EQ(s.loadTime, AdNetworkSettings{}.loadTime) << c.assignment << " changed nothing";
    }
    TestWorld w;
    // A wrong command line setting throws, unlike a wrong stored one, which is logged and skipped.
    EXPECT_THROW(adsOf(w.world()).setCommandLineSettings({"noFill=maybe"}), std::invalid_argument);

    // A stored setting of the wrong type is reported once and left out.
    settingsOf(w.world()).setString("adNetwork.loadTime", "slow");
    EXPECT_EQ(adsOf(w.world()).networkSettings().loadTime, AdNetworkSettings{}.loadTime);
    // Reading the settings a second time must not log the same complaint again, hence the count of
    // 1 below.
    adsOf(w.world()).networkSettings();
    EXPECT_EQ(w.logCount("stored setting adNetwork.loadTime: expected a number of seconds"), 1);
}

TEST(AdNetworkSettings, TheGameFileSectionIsCheckedWhenTheGameLoads) {
    // The process id in the folder name keeps test runs going on at the same time from sharing a
    // file.
    const auto dir =
        std::filesystem::temp_directory_path() / ("wayfarer-adnet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "game.json").string();
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before loadGame opens it.
    std::ofstream(file)
        << R"({"scenes": ["a.json"], "adNetwork": {"loadTime": "slow", "noFil": true, "fail": "x"}})";
    try {
        LevelLoader::loadGame(file);
        ADD_FAILURE() << "the game file was accepted";
    } catch (const LevelDataError& e) {
        // Both mistakes arrive in one exception, so loading does not stop at the first; the valid
        // fail entry adds no error.
        ASSERT_EQ(e.errors().size(), 2u);
        EXPECT_NE(e.errors()[0].find("/adNetwork/loadTime: expected a number of seconds"), std::string::npos)
            << e.errors()[0];
        EXPECT_NE(e.errors()[1].find(
                      "/adNetwork/noFil: unknown ad network setting 'noFil' (did you mean 'noFill'?)"),
                  std::string::npos)
            << e.errors()[1];
    }
    // Opening the file again empties it first, so nothing of the faulty version is left for this
    // load.
    std::ofstream(file) << R"({"scenes": ["a.json"], "adNetwork": {"loadTime": 0.25, "fail": "Offline"}})";
    const GameData game = LevelLoader::loadGame(file);
    TestWorld w;
    w->setGame(game);
    EXPECT_EQ(adsOf(w.world()).networkSettings().loadTime, 0.25f);
    EXPECT_EQ(adsOf(w.world()).networkSettings().fail, "Offline");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace wf
