// Lookups per second of FindKnownImage (SHA-1) and FindByCrc through the hash indexes against
// the plain linear search over the same list, in one run.
// Usage: known_lookup [dat-file ...]   (a generated 21344-entry list is always measured)
#include "core/DatParser.h"
#include "core/KnownImageList.h"
#include "core/RunOptions.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using kest::DatEntry;

namespace {

// Wall time in seconds since t0, read from the steady clock so that a change to the system clock
// during a run cannot skew a rate.
double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One lookup input: the CRC-32 and the five 32-bit words of a SHA-1, either copied from a DatEntry
// or drawn at random.
struct Query {
    uint32_t crc;
    uint32_t sha1[5];
};

// Known entries (an image the list holds) or random checksums (an image it does not hold).
std::vector<Query> MakeQueries(const std::vector<DatEntry> &list, std::size_t n, bool known, std::mt19937 &rng)
{
    std::vector<Query> q(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (known) {
            // The index is rng() % list.size(), so the same entry can be drawn more than once
            // among the known queries.
            const DatEntry &e = list[rng() % list.size()];
            q[i].crc = e.crc;
            std::copy(e.sha1, e.sha1 + 5, q[i].sha1);
        } else {
            q[i].crc = rng();
            for (auto &w : q[i].sha1)
                w = rng();
        }
    }
    return q;
}

template <typename F>
double Rate(const std::vector<Query> &queries, F find, long &sink)
{
    auto t0 = std::chrono::steady_clock::now();
    std::size_t done = 0;
    double elapsed = 0;
    // at least 0.3 s per measurement
    do {
        for (const Query &q : queries)
            sink += find(q);
        done += queries.size();
        elapsed = Seconds(t0);
    } while (elapsed < 0.3);
    return done / elapsed;
}

void Measure(const char *label, const std::vector<DatEntry> &list)
{
    // The list under test becomes the one the lookup functions search, so each call to Measure
    // replaces the list from the call before.
    kest::KnownList.SetOwned(list);
    std::printf("%s: %d entries\n", label, static_cast<int>(list.size()));
    for (bool known : {true, false}) {
    // Reseeded for each of the two passes, so the query sets repeat from run to run. The 400 slow
    // queries continue the same stream after the 200000 fast ones.
    std::mt19937 rng(42);
    auto fastQueries = MakeQueries(list, 200000, known, rng);
    auto slowQueries = MakeQueries(list, 400, known, rng);
    long sink = 0;
    // FindKnownImage takes no argument, so each query is first written into kest::Current, which
    // it then reads.
    auto sha = [](const Query &q) {
        std::copy(q.sha1, q.sha1 + 5, kest::Current.sha1);
        kest::Current.crc = q.crc;
        return kest::FindKnownImage();
    };
    auto shaLinear = [](const Query &q) {
        std::copy(q.sha1, q.sha1 + 5, kest::Current.sha1);
        kest::Current.crc = q.crc;
        return kest::FindKnownImageLinear();
    };
    auto crc = [](const Query &q) { return kest::FindByCrc(q.crc, 0); };
    auto crcLinear = [](const Query &q) { return kest::FindByCrcLinear(q.crc, 0); };

    // the same answers first
    for (const Query &q : slowQueries)
        if (sha(q) != shaLinear(q) || crc(q) != crcLinear(q)) {
            // A mismatch ends this Measure before any timing, so no rate is printed for a list on
            // which the index and the linear search disagree.
            std::printf("MISMATCH between index and linear search\n");
            return;
        }
    kest::Options.useSha1 = 1;
    // The indexed and linear searches are timed on different query sets (200000 and 400) drawn
    // from the same list. Both rates are per lookup, so their ratio still compares like with like.
    double shaFast = Rate(fastQueries, sha, sink);
    double shaSlow = Rate(slowQueries, shaLinear, sink);
    double crcFast = Rate(fastQueries, crc, sink);
    double crcSlow = Rate(slowQueries, crcLinear, sink);
    const char *kind = known ? "known  " : "unknown";
    std::printf("  %s FindKnownImage (SHA-1): %11.0f lookups/s, linear %9.0f lookups/s, ratio %6.0fx\n", kind,
                shaFast, shaSlow, shaFast / shaSlow);
    std::printf("  %s FindByCrc             : %11.0f lookups/s, linear %9.0f lookups/s, ratio %6.0fx\n", kind,
                crcFast, crcSlow, crcFast / crcSlow);
    // sink is read here so the summed results count as used; a single space is printed only when
    // the sum equals 42.
    if (sink == 42)
        std::printf(" ");
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::mt19937 rng(1);
    // 21344 entries whose CRCs and SHA-1 words come from a generator seeded with 1, so the list is
    // the same on every run.
    std::vector<DatEntry> generated(21344);
    for (std::size_t i = 0; i < generated.size(); ++i) {
        generated[i].name = "Generated Image " + std::to_string(i);
        generated[i].crc = rng();
        for (auto &w : generated[i].sha1)
            w = rng();
    }
    std::vector<std::string> warnings;
    // OrderKnownImages returns the list that Measure uses; the warnings it collects are never
    // printed.
    Measure("generated list", kest::OrderKnownImages(generated, warnings));

    std::vector<std::string> dats;
    for (int i = 1; i < argc; ++i)
        dats.push_back(argv[i]);
    for (const std::string &path : dats) {
        std::vector<DatEntry> entries;
        std::string error;
        warnings.clear();
        // The first DAT that fails to parse prints its error and ends the run with 1, so no later
        // file is measured.
        if (!kest::ParseDatFile(path, entries, error, warnings)) {
            std::printf("%s\n", error.c_str());
            return 1;
        }
        Measure(path.c_str(), kest::OrderKnownImages(entries, warnings));
    }
    return 0;
}
