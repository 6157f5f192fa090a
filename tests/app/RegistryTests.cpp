// Every registered type, walked: it loads from its defaults, clones field for field, and lists
// its fields in declaration order; and the program's component list matches the one kept in
// tests/golden, so that a field change shows as a diff in review.

#include "engine/core/Core.h"
#include "tests/support/SourceDir.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace wf {
namespace {

// The registered type chain of `info`: itself, then its registered bases.
std::vector<const TypeInfo*> chainOf(const TypeInfo& info) {
    std::vector<const TypeInfo*> out{&info};
    while (out.back()->base) {
        const TypeInfo* b = Registry::instance().find(*out.back()->base);
        if (!b) break;
        out.push_back(b);
    }
    return out;
}

// Within each class, registration order is declaration order when the members' addresses
// in one object rise in that order. Returns the fields out of order.
std::vector<std::string> outOfOrder(const TypeInfo& cls, void* instance) {
    std::vector<std::string> out;
    const char* last = nullptr;
    std::string lastName;
    for (const FieldInfo& f : cls.ownFields) {
        const char* at = static_cast<const char*>(f.access(instance));
        if (last && at <= last)
            out.push_back(cls.name + "." + f.name + " is registered after " + lastName +
                          " but declared before it");
        last = at;
        lastName = f.name;
    }
    return out;
}

void expectDeclarationOrder(const TypeInfo& cls, void* instance, const std::string& where) {
    for (const std::string& problem : outOfOrder(cls, instance)) ADD_FAILURE() << where << ": " << problem;
}

TEST(Registry, FieldsRegisteredOutOfDeclarationOrderAreFound) {
    struct Pair {
        int first = 0;
        int second = 0;
    };
    TypeInfo info;
    info.name = "Pair";
    TypeBuilder<Pair> t(info);
    WF_FIELDS(t, second, first);
    Pair p;
    EXPECT_EQ(outOfOrder(info, &p),
              std::vector<std::string>{"Pair.first is registered after second but declared before it"});
}

TEST(Registry, EveryTypeLoadsFromItsDefaultsClonesAndListsItsFieldsInDeclarationOrder) {
    std::set<std::string> checkedClasses;
    int components = 0;
    for (const TypeInfo* info : Registry::instance().all()) {
        if (info->isEnum) continue;
        if (info->isRecord) {
            std::shared_ptr<void> r = info->makeRecord();
            expectDeclarationOrder(*info, r.get(), info->name);
            checkedClasses.insert(info->name);
            continue;
        }
        if (!info->create) continue;  // abstract: checked through the types built on it
        ++components;
        std::unique_ptr<Component> fresh = info->create();
        for (const TypeInfo* cls : chainOf(*info)) {
            expectDeclarationOrder(*cls, fresh.get(), info->name);
            checkedClasses.insert(cls->name);
        }

        // Switched off, so no hook runs: this is about the data alone.
        TestWorld w;
        ASSERT_NO_THROW(
            w.load(R"({"objects": [{"name": "Original", "active": false, "components": [{"type": ")" +
                   info->name + R"("}]}]})"))
            << info->name;
        GameObject& original = w.object("Original");
        GameObject& clone = w->instantiate(original);
        auto pick = [&](GameObject& o) -> Component* {
            for (auto& c : o.components())
                if (c->typeInfo() == info) return c.get();
            return nullptr;
        };
        Component* loaded = pick(original);
        Component* copy = pick(clone);
        ASSERT_TRUE(loaded && copy) << info->name;
        for (const FieldInfo* f : info->fields()) {
            const Json byDefault = f->type().write(f->access(fresh.get()));
            EXPECT_EQ(f->type().write(f->access(loaded)), byDefault)
                << info->name << "." << f->name << " loaded";
            EXPECT_EQ(f->type().write(f->access(copy)), byDefault)
                << info->name << "." << f->name << " cloned";
        }
        for (const LogLine& line : w.log().lines())
            EXPECT_NE(line.level, LogLevel::Error) << info->name << ": " << line.text;
    }
    EXPECT_GT(components, 20) << "the game's components are linked into this program";
    // Every class with fields of its own was walked, abstract bases through a type built on them.
    for (const TypeInfo* info : Registry::instance().all()) {
        if (info->isEnum || info->ownFields.empty()) continue;
        EXPECT_TRUE(checkedClasses.count(info->name)) << info->name << " has no registered type built on it";
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program's own output, not this test program's registry: tests register types of their own.
std::string programComponents() {
    std::string out;
    FILE* p = ::popen((std::string("'") + WF_PROGRAM_PATH + "' --components").c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

TEST(Registry, TheComponentListMatchesTheGoldenFile) {
    const std::string goldenPath = std::string(WF_SOURCE_DIR_DEFAULT) + "/tests/golden/components.json";
    const std::string golden = readFile(goldenPath);
    const std::string now = programComponents();
    ASSERT_FALSE(now.empty()) << "no output from " << WF_PROGRAM_PATH << " --components";
    if (golden == now) return;
    // Name the first type that differs, so the failure says what changed.
    std::string first;
    const Json a = Json::parse(golden, nullptr, false), b = Json::parse(now);
    for (size_t i = 0; i < std::max(a.is_array() ? a.size() : 0, b.size()); ++i) {
        const Json was = a.is_array() && i < a.size() ? a[i] : Json();
        const Json is = i < b.size() ? b[i] : Json();
        if (was != is) {
            first = "\n  golden:  " + was.dump() + "\n  program: " + is.dump();
            break;
        }
    }
    ADD_FAILURE() << "wayfarer --components differs from tests/golden/components.json." << first
                  << "\nIf the change is intended, run scripts/update-golden and commit the file with it.";
}

}  // namespace
}  // namespace wf
