// A take-off saved from the real window survives the program being killed in the middle of a save: the
// page keeps writing a growing take-off document, the program is killed while a write is on its way,
// and the next start reads the document of the last finished write or of the one cut short, never a
// broken or empty one. Run with `make test-window`.
#include <signal.h>

#include "window_support.hpp"

namespace {

using namespace brs_window;

constexpr const char* key = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Each generation n is a document of n items, each with a long run of shapes, so that a write takes
// long enough to be caught half-way; saved_at carries n.
constexpr const char* writer = R"JS(
const KEY = '@KEY@';
const doc = (n) => {
  const meas = [];
  for (let i = 0; i < n; i++) {
    const poly = [];
    for (let j = 0; j < 20000; j++) poly.push([i * 10 + j / 7, j / 3]);
    meas.push({ id: 'm' + n + '-' + i, name: 'بلاط ' + i, kind: 'area', areas: [{ page: 1, poly }] });
  }
  return JSON.stringify({ v: 1, meas, saved_at: n });
};
ready.then(async () => {
  while (!window.__BRS_IPC__) await new Promise((r) => setTimeout(r, 20));
  const ipc = window.__BRS_IPC__;
  for (let n = 1; ; n++) {
    const text = doc(n);
    await out('SAVING', n);
    await ipc.invoke('takeoff_save', { key: KEY, json: text });
    await out('SAVED', n);
  }
}).catch((e) => out('SCRIPT_ERROR', String(e)));
)JS";

constexpr const char* reader = R"JS(
ready.then(async () => {
  while (!window.__BRS_IPC__) await new Promise((r) => setTimeout(r, 20));
  const text = await window.__BRS_IPC__.invoke('takeoff_load', { key: '@KEY@' });
  let facts = { text: typeof text };
  try {
    const d = JSON.parse(text);
    facts = { saved_at: d.saved_at, items: d.meas.length, whole: d.meas.every((m) => m.areas[0].poly.length === 20000) };
  } catch (e) {
    facts.error = String(e);
  }
  await out('LOADED', facts);
  t('quit');
}).catch((e) => out('SCRIPT_ERROR', String(e)).then(() => t('quit')));
)JS";

TEST(WindowTakeoff, KilledDuringASaveLeavesTheOldOrTheNewDocument) {
    Folders f("takeoff-kill");
    int last_saved = 0;
    int cut = 0;
    {
        Program p(f, replace_all(writer, "@KEY@", key));
        // A few writes finish, then the program dies while the next one is under way.
        for (int n = 1; n <= 3; ++n) ASSERT_EQ(p.expect("SAVED"), n);
        last_saved = 3;
        ASSERT_EQ(p.expect("SAVING"), 4);
        cut = 4;
        // The program's own kill: the Program's destructor sends SIGKILL and reaps it.
    }

    Program again(f, replace_all(reader, "@KEY@", key));
    json loaded = again.expect("LOADED");
    ASSERT_TRUE(loaded.contains("saved_at")) << loaded.dump();
    int at = loaded["saved_at"].get<int>();
    EXPECT_TRUE(at == last_saved || at == cut) << loaded.dump();
    EXPECT_EQ(loaded["items"], at);
    EXPECT_EQ(loaded["whole"], true);
    EXPECT_EQ(again.wait(), 0) << again.errors();
}

}  // namespace
