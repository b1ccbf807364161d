#!/usr/bin/python3
"""The browser tests: the built site (make web) played in headless Chromium, by touch, as a phone
would play it, its pictures compared with the desktop game's at the same size.

    tests/web/run_tests.py --site build-web/site [--desktop build/app/selva] [--shots DIR] [CASE...]

Each case runs in a fresh browser with an empty profile against a local server on a free port.
Exit status 0 when every case passed, 1 when one failed, 77 (skipped) without Chromium, its
Python client or the built site.
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time
import traceback

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import png  # noqa: E402
import savedgame  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SKIP = 77
DESIGN_W, DESIGN_H = 800, 450

# Rectangles of the 800 x 450 design, as the scene files place them.
MENU_CREDIT = (250, 180, 300, 44)
MENU_PLAY = (280, 246, 240, 70)
MENU_BUTTONS = (131, 331, 538, 50)  # About, Store, More games: still, and worded in each language
PLAY = (400, 281)
TABLE_SPIN_BUTTON = (460, 358, 150, 84)
TABLE_CREDIT = (616, 373, 178, 28)
TABLE_JACKPOTS = (78, 20, 278, 30)
TABLE_SENA_CARD = (364, 4, 236, 48)
SPIN = (535, 400)
TITLE = (400, 60)        # closes a finished bonus; no control of the table is there
FIRST_SUN = (125, 165)   # the first of the twelve suns
FIRST_SUN_BOX = (85, 120, 80, 90)
OTHER_SUN_BOX = (195, 120, 80, 90)
SUNS_CREDIT = (25, 403, 190, 35)  # the numbers on the suns' credit and bonus plates
SUNS_BONUS = (584, 403, 190, 35)
STORE = (400, 356)
MORE_GAMES = (585, 356)
FOLLOW_US = (700, 62)
SETTINGS = (657, 124)
STORE_CREDIT = (480, 35, 290, 38)
DAILY_GRANT = (210, 162)
STORE_BACK = (115, 406)
VOLUME_DOWN = (455, 208)
VOLUME_VALUE = (482, 186, 86, 44)

SAME = 6.0  # mean difference (0 to 255) below which two renderings count as the same picture


class Letterbox:
    """Where the 16:9 picture lies in a window of w x h CSS pixels."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.scale = min(w / DESIGN_W, h / DESIGN_H)
        self.x = (w - DESIGN_W * self.scale) / 2
        self.y = (h - DESIGN_H * self.scale) / 2

    def point(self, x, y):
        return self.x + x * self.scale, self.y + y * self.scale

    def rect(self, x, y, w, h):
        return (self.x + x * self.scale, self.y + y * self.scale, w * self.scale, h * self.scale)


class Case:
    """What a case works with: the site's address, the desktop's pictures, the screenshots."""

    def __init__(self, args, server):
        self.args = args
        self.server = server
        self.references = {}

    def url(self, query="no-ads&seed=7"):
        return self.server.url("index.html" + ("?" + query if query else ""))

    def shot(self, tab, name):
        data = tab.screenshot(os.path.join(self.args.shots, name + ".png"))
        return png.decode(data)

    def desktop(self, size, lang="en", table=False):
        """The desktop game's picture at `size`, on the menu or, with `table`, on the table."""
        key = (size, lang, table)
        if key not in self.references:
            with tempfile.TemporaryDirectory(prefix="selva-desktop-") as data:
                picture = os.path.join(data, "shot.png")
                lines = (["0.3 click PlayButton", "2.5 screenshot " + picture] if table
                         else ["1.5 screenshot " + picture]) + ["3 quit"]
                with open(os.path.join(data, "run.txt"), "w") as f:
                    f.write("\n".join(lines) + "\n")
                run = subprocess.run(
                    [self.args.desktop, "--headless", "--no-ads", "--seed", "7", "--size", size,
                     "--lang", lang, "--data-dir", os.path.join(data, "save"),
                     "--script", os.path.join(data, "run.txt")],
                    capture_output=True, text=True, timeout=60)
                if run.returncode != 0 or not os.path.exists(picture):
                    raise AssertionError(f"the desktop game gave no picture: {run.stdout}{run.stderr}")
                with open(picture, "rb") as f:
                    self.references[key] = png.decode(f.read())
        return self.references[key]


def crop(image, box, rect):
    return image.crop(*box.rect(*rect))


def wait_picture(case, tab, box, rect, reference, what, timeout=30):
    """Waits until the page shows `reference`'s `rect` there; returns the last screenshot."""
    deadline = time.monotonic() + timeout
    want = crop(reference, box, rect)
    while True:
        diff = png.difference(png.decode(tab.screenshot(clip=box.rect(*rect))), want)
        if diff < SAME:
            return png.decode(tab.screenshot())
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {timeout} s for {what}: the picture still differs from "
                                 f"the desktop game's by {diff:.1f}; console:\n  "
                                 + "\n  ".join(tab.console[-20:]))
        time.sleep(0.2)


def wait_still(tab, box, rect, what, timeout=30):
    """Waits until `rect` stays the same over a second (a count-up has ended); the picture."""
    deadline = time.monotonic() + timeout
    last = tab.screenshot(clip=box.rect(*rect))
    while True:
        time.sleep(1)
        part = tab.screenshot(clip=box.rect(*rect))
        if part == last:
            return png.decode(tab.screenshot())
        assert time.monotonic() < deadline, f"{what} kept changing for {timeout} s"
        last = part


def open_game(case, b, query="no-ads&seed=7", width=1280, height=720, **setup):
    tab = b.new_tab(case.url(query), width=width, height=height, **setup)
    tab.wait_for("window.selvaReady === true", what="the game's first frame")
    return tab


def tap_design(tab, box, x, y):
    tab.tap(*box.point(x, y))


def leave_menu(case, tab, box, size="1280x720", at=PLAY):
    """Taps PLAY (or the menu's button `at`) once the menu is there, again only while the menu
    stays (a tap as the menu comes in may be lost)."""
    menu = case.desktop(size)
    wait_picture(case, tab, box, MENU_PLAY, menu, "the main menu")
    want = crop(menu, box, MENU_PLAY)
    for _ in range(3):
        tap_design(tab, box, *at)
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline:
            if png.difference(png.decode(tab.screenshot(clip=box.rect(*MENU_PLAY))), want) >= SAME:
                return
            time.sleep(0.2)
    raise AssertionError("three taps on PLAY left the menu on screen")


def open_table(case, tab, box, size="1280x720", touched=False):
    """From the menu to the table by a tap on PLAY. A menu `touched` before (a tap elsewhere
    ends the keyboard's focus on PLAY) no longer looks as it first came in: PLAY is tapped
    until the table is there."""
    table = case.desktop(size, table=True)
    if not touched:
        leave_menu(case, tab, box, size)
        return wait_picture(case, tab, box, TABLE_SPIN_BUTTON, table, "the table after a tap on PLAY")
    for tries in range(3):
        tap_design(tab, box, *PLAY)
        try:
            return wait_picture(case, tab, box, TABLE_SPIN_BUTTON, table,
                                "the table after a tap on PLAY", timeout=10)
        except AssertionError:
            if tries == 2:
                raise


def spin(tab, box, once=False):
    """Taps SPIN until the table spins (the controls wait for the last count-up to end), or
    just `once`; waits for the spin's trace; returns (console index, the trace's credit)."""
    start = len(tab.console)
    deadline = time.monotonic() + 30
    while True:
        tap_design(tab, box, *SPIN)
        try:
            at = tab.wait_log(r"^STATE: \d+ CREDIT \d+$", start, timeout=30 if once else 1.5)
            return at, int(tab.console[at].split()[-1])
        except AssertionError:
            if once or time.monotonic() > deadline:
                raise


def played_once(case, b):
    """A game at 1280 x 720 on its table after one spin, that spin stored; (tab, box, credit)."""
    tab = open_game(case, b, touch=True)
    box = Letterbox(1280, 720)
    open_table(case, tab, box)
    at, credit = spin(tab, box)
    tab.wait_log("^Playing Paid Animation$", at)
    wait_saved(tab, "PCREDIT", credit)
    return tab, box, credit


def saved(tab):
    return savedgame.read(tab.stored_files())


def wait_preference(tab, name, value, timeout=15):
    """Waits until the browser's storage holds the preference `name` = `value`."""
    deadline = time.monotonic() + timeout
    while True:
        stored = savedgame.preferences(tab.stored_files())
        if stored.get(name) == value:
            return stored
        if time.monotonic() > deadline:
            raise AssertionError(f"the stored preference {name} is {stored.get(name)}, not {value}")
        time.sleep(0.1)


def audio_state(tab):
    """The state of the page's sound (suspended, running), once the game has made it."""
    return tab.wait_for("Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state",
                        what="the page's sound")


def wait_saved(tab, key, value, timeout=30):
    """Waits until the browser's storage holds `key` = `value`; returns the saved game."""
    deadline = time.monotonic() + timeout
    while True:
        game = saved(tab)
        if game.get(key) == value:
            return game
        if time.monotonic() > deadline:
            synced = tab.evaluate("window.selvaStorageSynced")
            raise AssertionError(f"the stored game has {key} = {game.get(key)}, not {value}, "
                                 f"after {synced} write-backs; stored: {sorted(tab.stored_files())}"
                                 "; console:\n  " + "\n  ".join(tab.console[-15:]))
        time.sleep(0.1)


# --- The cases -----------------------------------------------------------------------------

def case_menu_shows_starting_credit(case, b):
    tab = open_game(case, b)
    box = Letterbox(1280, 720)
    menu = wait_picture(case, tab, box, MENU_CREDIT, case.desktop("1280x720"), "the main menu")
    case.shot(tab, "menu")
    whole = png.difference(menu, case.desktop("1280x720"))
    assert whole < SAME, f"the menu differs from the desktop's 1280 x 720 menu by {whole:.1f}"
    layout = tab.evaluate("""(() => { const r = document.getElementById('canvas').getBoundingClientRect();
        const s = document.scrollingElement;
        return [r.left, r.top, r.width, r.height, s.scrollWidth, s.scrollHeight]; })()""")
    assert layout == [0, 0, 1280, 720, 1280, 720], f"canvas and page extent: {layout}"
    assert tab.evaluate("document.getElementById('message').hidden"), "a message is shown"


def case_tap_play_and_spin(case, b):
    tab = open_game(case, b, touch=True)
    box = Letterbox(1280, 720)
    open_table(case, tab, box)
    before = len(tab.console)
    at, credit = spin(tab, box, once=True)
    time.sleep(0.3)
    case.shot(tab, "spin")
    tab.wait_log("^Playing Paid Animation$", at)
    prize = int(tab.console[tab.wait_log("^PRIZE: ", at)].split()[1])
    assert tab.console[at - 1] == "HANDS 1 LINES 25 BET 1", tab.console[before:at + 1]
    assert credit == 10000 - 25 + prize, f"credit {credit} after a spin that paid {prize}"
    wait_saved(tab, "PCREDIT", credit)
    # One tap is one spin: nothing more is traced once the presentation has ended.
    time.sleep(1.5)
    hands = [line for line in tab.console[before:] if line.startswith("HANDS ")]
    assert hands == ["HANDS 1 LINES 25 BET 1"], f"one tap played {hands}"


def case_forced_bonus_played_by_taps(case, b):
    tab = open_game(case, b, query="no-ads&seed=7&force=BONUS5", touch=True)
    box = Letterbox(1280, 720)
    open_table(case, tab, box)
    at, _ = spin(tab, box)
    assert tab.console[tab.wait_log("^STATE: ", at)].startswith("STATE: 5 "), tab.console[at]
    tab.wait_log("^Playing Bonuses$", at)
    time.sleep(1.5)
    case.shot(tab, "bonus")
    deadline = time.monotonic() + 40
    while not any(line == "Paying Bonus Amount" for line in tab.console[at:]):
        assert time.monotonic() < deadline, "the bonus did not close on taps:\n  " + "\n  ".join(
            tab.console[at:][-20:])
        tap_design(tab, box, *TITLE)
        time.sleep(0.7)
    paid = tab.wait_log("^Paying Bonus Amount$", at)
    at, _ = spin(tab, box)
    assert at > paid and tab.console[at - 1] == "HANDS 2 LINES 25 BET 1", tab.console[paid:]


def case_reload_keeps_credit_jackpots_and_sena(case, b):
    tab, box, credit = played_once(case, b)
    before = wait_still(tab, box, TABLE_CREDIT, "the credit")
    game = saved(tab)
    tab.reload()
    tab.wait_for("window.selvaReady === true", what="the game after the reload")
    after_game = saved(tab)
    keys = ["PCREDIT", "PJACKPOT1", "PJACKPOT2", "SENA1", "SENA2", "SENA3", "SENA4", "SENA5",
            "SENA6", "SENAMASK"]
    assert {k: after_game.get(k) for k in keys} == {k: game.get(k) for k in keys}
    after = open_table(case, tab, box)
    case.shot(tab, "reload")
    fresh = case.desktop("1280x720", table=True)
    for name, rect in [("credit", TABLE_CREDIT), ("jackpots", TABLE_JACKPOTS),
                       ("sena card", TABLE_SENA_CARD)]:
        kept = png.difference(crop(after, box, rect), crop(before, box, rect))
        assert kept < SAME, f"the {name} after the reload differs by {kept:.1f}"
    changed = png.difference(crop(after, box, TABLE_CREDIT), crop(fresh, box, TABLE_CREDIT))
    assert changed >= SAME, "the credit shown is the starting credit, not the saved one"


def case_won_bonus_survives_reload(case, b):
    tab = open_game(case, b, query="no-ads&seed=7&force=BONUS1", touch=True)
    box = Letterbox(1280, 720)
    open_table(case, tab, box)
    at, _ = spin(tab, box)
    tab.wait_log("^Playing Bonuses$", at)
    wait_saved(tab, "BSTATE", 1)
    # The suns take picks once they have come in; a second tap on a picked sun is refused.
    deadline = time.monotonic() + 20
    while saved(tab).get("BVALUE1", 0) == 0:
        assert time.monotonic() < deadline, f"the pick was not stored: {saved(tab)}"
        tap_design(tab, box, *FIRST_SUN)
        time.sleep(1)
    time.sleep(1)
    picked = case.shot(tab, "bonus-picked")
    game = saved(tab)
    tab.navigate(case.url())  # the same page without the forcing
    tab.wait_for("window.selvaReady === true", what="the game after the reload")
    assert saved(tab).get("BSTATE") == 1, "the won bonus is no longer stored"
    leave_menu(case, tab, box)
    shown = wait_picture(case, tab, box, FIRST_SUN_BOX, picked, "the picked sun after the reload")
    case.shot(tab, "bonus-reload")
    for name, rect in [("credit", SUNS_CREDIT), ("bonus", SUNS_BONUS)]:
        kept = png.difference(crop(shown, box, rect), crop(picked, box, rect))
        assert kept < SAME, f"the suns' {name} plate differs over the reload by {kept:.1f}"
    lit = png.difference(crop(shown, box, FIRST_SUN_BOX), crop(shown, box, OTHER_SUN_BOX))
    assert lit >= SAME, "the picked sun looks like an unpicked one"
    assert saved(tab).get("BVALUE1") == game.get("BVALUE1")


def case_second_tab_does_not_corrupt_the_save(case, b):
    first, box, credit = played_once(case, b)
    second = b.new_tab(case.url(), width=1280, height=720)
    second.wait_for("document.getElementById('message').hidden === false", what="the message")
    text = second.evaluate("document.getElementById('message').textContent")
    assert "already open in another tab" in text, text
    case.shot(second, "second-tab")
    assert second.evaluate("typeof Module === 'undefined' && !document.querySelector("
                           "'script[src=\"selva.js\"]')"), "the second tab loaded the game"
    # The first tab plays on and its save is the stored one.
    first.show()
    time.sleep(3)
    at, credit = spin(first, box)
    first.wait_log("^Playing Paid Animation$", at)
    wait_saved(first, "PCREDIT", credit)
    assert second.evaluate("typeof Module === 'undefined'")
    # Closed, the first tab hands the game over: the second starts from its save.
    first.close()
    second.show()
    second.wait_for("window.selvaReady === true", what="the game in the second tab")
    assert second.evaluate("document.getElementById('message').hidden")
    open_table(case, second, box)
    at, next_credit = spin(second, box)
    prize = int(second.console[second.wait_log("^PRIZE: ", at)].split()[1])
    assert next_credit == credit - 25 + prize, f"the second tab played from {next_credit - prize + 25}"


def case_hidden_page_holds_still(case, b):
    tab = open_game(case, b, touch=True)
    box = Letterbox(1280, 720)
    open_table(case, tab, box)
    # How long the presentation takes from the tap, left alone.
    start = time.monotonic()
    at, _ = spin(tab, box)
    tab.wait_log("^Playing Paid Animation$", at)
    alone = time.monotonic() - start
    other = b.new_tab("about:blank")
    tab.show()
    spin(tab, box)
    hidden_at = len(tab.console)
    other.show()  # hides the game's tab
    assert tab.evaluate("document.visibilityState") == "hidden"
    time.sleep(max(3.0, 2 * alone))
    held = tab.console[hidden_at:]
    assert "Playing Paid Animation" not in held, f"the game went on while hidden: {held}"
    tab.show()
    shown = time.monotonic()
    tab.wait_log("^Playing Paid Animation$", hidden_at, timeout=30)
    rest = time.monotonic() - shown
    # Held still, the presentation takes up where it stopped; run on, it would be over at once.
    assert rest > 0.3 * alone, f"shown again, the presentation ended after {rest:.2f} s " \
                               f"(it takes {alone:.2f} s)"
    away = tab.wait_log("^The window went away: the game waits$", hidden_at)
    back = tab.wait_log("^The window is back: the game goes on$", away)
    assert back < tab.wait_log("^Playing Paid Animation$", hidden_at), tab.console[hidden_at:]
    case.shot(tab, "shown-again")


def case_phone_landscape_and_portrait(case, b):
    tab = open_game(case, b, width=844, height=390, mobile=True, touch=True)
    box = Letterbox(844, 390)
    menu = wait_picture(case, tab, box, MENU_CREDIT, case.desktop("844x390"), "the phone's menu")
    band = menu.crop(0, 0, int(box.x) - 2, 390).mean()
    assert max(band) < 8, f"the band left of the picture is not black: {band}"
    assert tab.evaluate("document.getElementById('turn').hidden"), "the turn hint in landscape"
    open_table(case, tab, box, "844x390")
    case.shot(tab, "phone-landscape")
    # Turned upright: the picture is letterboxed at the top and bottom, the hint above it.
    tab.emulate(width=390, height=844, mobile=True, portrait=True)
    box = Letterbox(390, 844)
    tab.wait_for("!document.getElementById('turn').hidden", what="the turn hint")
    upright = wait_picture(case, tab, box, TABLE_SPIN_BUTTON,
                           case.desktop("390x844", table=True), "the table held upright")
    case.shot(tab, "phone-portrait")
    hint = tab.evaluate("(() => { const r = document.getElementById('turn').getBoundingClientRect();"
                        " return [r.top, r.bottom, r.width]; })()")
    assert 0 <= hint[0] and hint[1] <= box.y + 1 and hint[2] > 100, f"the hint at {hint}"
    text = tab.evaluate("document.getElementById('turn').textContent")
    assert "Turn your phone" in text, text
    above = upright.crop(0, hint[1] + 4, 390, box.y - hint[1] - 8).mean()
    assert max(above) < 8, f"the band between the hint and the picture is not black: {above}"


def case_portuguese_from_the_browser(case, b):
    tab = open_game(case, b, width=1280, height=720, language="pt-BR")
    box = Letterbox(1280, 720)
    shown = wait_picture(case, tab, box, MENU_BUTTONS, case.desktop("1280x720", lang="pt"),
                         "the menu in Portuguese")
    case.shot(tab, "menu-pt")
    english = case.desktop("1280x720")
    differ = png.difference(crop(shown, box, MENU_BUTTONS), crop(english, box, MENU_BUTTONS))
    assert differ >= SAME, "the Portuguese menu reads as the English one"
    assert tab.evaluate("document.documentElement.lang") == "pt"
    tab.emulate(width=390, height=844, mobile=True, touch=True, portrait=True)
    tab.wait_for("!document.getElementById('turn').hidden", what="the turn hint")
    assert "Vire o telefone" in tab.evaluate("document.getElementById('turn').textContent")


def case_offline_after_the_first_load(case, b):
    with browser.SiteServer(case.args.site) as server:
        url = server.url("index.html?no-ads&seed=7")
        tab = b.new_tab(url, width=1280, height=720, touch=True)
        tab.wait_for("window.selvaReady === true", what="the game's first frame")
        tab.evaluate("navigator.serviceWorker.ready.then(() => true)", await_promise=True)
        for name in sorted(os.listdir(case.args.site)):
            if not name.startswith("selva") and name != "index.html":
                continue
            tab.wait_for(f"(async () => {{ for (const k of await caches.keys()) "
                         f"if (await (await caches.open(k)).match('{name}')) return true; "
                         f"return false; }})()", what=f"{name} in the offline copy")
    # The server is gone: the page, the game and its storage come from the browser alone.
    tab.console.clear()
    tab.reload()
    tab.wait_for("window.selvaReady === true", what="the game offline", timeout=30)
    box = Letterbox(1280, 720)
    open_table(case, tab, box)
    at, _ = spin(tab, box)
    tab.wait_log("^Playing Paid Animation$", at)
    case.shot(tab, "offline")


def case_messages_instead_of_a_blank_page(case, b):
    # A wrong address: the reason over the game, which starts on its defaults.
    tab = open_game(case, b, query="seed=many", touch=True)
    tab.wait_for("!document.getElementById('message').hidden", what="the message")
    text = tab.evaluate("document.getElementById('message').textContent")
    assert "not understood" in text and "seed" in text, text
    case.shot(tab, "wrong-address")
    box = Letterbox(1280, 720)
    middle = tab.evaluate("(() => { const r = document.getElementById('message')"
                          ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    tab.tap(*middle)  # a tap sends the message away
    tab.wait_for("document.getElementById('message').hidden", what="the message to go")
    wait_picture(case, tab, box, MENU_CREDIT, case.desktop("1280x720"), "the menu")
    tab.close()
    # A site whose game cannot load: a message, not a blank page.
    with tempfile.TemporaryDirectory(prefix="selva-broken-site-") as broken:
        for name in os.listdir(case.args.site):
            if name != "selva.wasm":
                os.symlink(os.path.join(os.path.abspath(case.args.site), name),
                           os.path.join(broken, name))
        with browser.SiteServer(broken) as server:
            tab = b.new_tab(server.url("index.html"), width=1280, height=720)
            tab.wait_for("!document.getElementById('message').hidden", what="the message")
            text = tab.evaluate("document.getElementById('message').textContent")
            assert text == tab.evaluate("selvaPage.texts.failed"), text
            assert not tab.evaluate("window.selvaReady"), "the game started without its code"
            case.shot(tab, "failed-load")


# Run before the page's scripts: the page's clock reads `hours` later than the machine's.
LATER = """(() => {{ const shift = {hours} * 3600 * 1000, real = Date.now;
    Date.now = () => real() + shift; }})();"""


def case_store_grants_the_daily_credit(case, b):
    first, box, credit = played_once(case, b)  # a new game has taken its day's grant
    first.close()
    tab = open_game(case, b, touch=True, init_script=LATER.format(hours=13))
    leave_menu(case, tab, box, at=STORE)
    before = wait_still(tab, box, STORE_CREDIT, "the store's credit")
    # The screen may still be coming in: tap until the grant is stored (a second one is refused).
    deadline = time.monotonic() + 20
    while saved(tab).get("PCREDIT") != credit + 2000:
        assert time.monotonic() < deadline, f"the daily grant was not stored: {saved(tab)}"
        tap_design(tab, box, *DAILY_GRANT)
        time.sleep(1)
    shown = wait_still(tab, box, STORE_CREDIT, "the store's credit counting up")
    case.shot(tab, "store")
    changed = png.difference(crop(shown, box, STORE_CREDIT), crop(before, box, STORE_CREDIT))
    assert changed >= SAME, "the store's credit reads the same after the grant"
    tap_design(tab, box, *DAILY_GRANT)  # the day's grant is taken: this one gives nothing
    tap_design(tab, box, *STORE_BACK)
    open_table(case, tab, box)
    at, after = spin(tab, box)
    prize = int(tab.console[tab.wait_log("^PRIZE: ", at)].split()[1])
    assert after == credit + 2000 - 25 + prize, \
        f"credit {after} after {credit}, the grant and a spin paying {prize}"


def case_setting_survives_a_reload(case, b):
    tab = open_game(case, b, touch=True)
    box = Letterbox(1280, 720)
    leave_menu(case, tab, box, at=SETTINGS)
    full = wait_still(tab, box, VOLUME_VALUE, "the settings' volume")
    tap_design(tab, box, *VOLUME_DOWN)
    wait_preference(tab, "volume", "90")
    lowered = wait_still(tab, box, VOLUME_VALUE, "the lowered volume")
    case.shot(tab, "settings")
    differ = png.difference(crop(lowered, box, VOLUME_VALUE), crop(full, box, VOLUME_VALUE))
    assert differ >= SAME, "the volume shown did not change with the tap"
    tab.reload()
    tab.wait_for("window.selvaReady === true", what="the game after the reload")
    assert savedgame.preferences(tab.stored_files()).get("volume") == "90"
    leave_menu(case, tab, box, at=SETTINGS)
    wait_picture(case, tab, box, VOLUME_VALUE, lowered, "the lowered volume after the reload")


def case_first_tap_starts_the_sound(case, b):
    # A touch and a mouse click: each unlocks the sound and is the game's press on PLAY.
    for how, touch in [("tap", True), ("click", False)]:
        tab = open_game(case, b, touch=touch)
        box = Letterbox(1280, 720)
        wait_picture(case, tab, box, MENU_PLAY, case.desktop("1280x720"), "the main menu")
        wait_still(tab, box, MENU_PLAY, "the menu coming in")
        assert audio_state(tab) == "suspended", f"{how}: the sound ran before any input"
        x, y = box.point(*PLAY)
        (tab.tap if touch else tab.click)(x, y)
        tab.wait_for("Module.SDL2.audioContext.state === 'running'", timeout=15,
                     what=f"the sound to start on the first {how}")
        wait_picture(case, tab, box, TABLE_SPIN_BUTTON, case.desktop("1280x720", table=True),
                     f"the table after the first {how} on PLAY")
        tab.close()


def case_links_open_in_a_new_tab(case, b):
    b.watch_targets()
    tab = open_game(case, b, touch=True)
    box = Letterbox(1280, 720)
    wait_picture(case, tab, box, MENU_PLAY, case.desktop("1280x720"), "the main menu")
    for name, at, address in [("Follow us", FOLLOW_US, r"^https://selvaslots\.example/follow$"),
                              ("More games", MORE_GAMES, r"^https://selvaslots\.example/more-games$")]:
        start = len(b.events)
        deadline = time.monotonic() + 20
        while True:  # a tap as the menu comes in may be lost
            tab.show()  # the tab opened last is in front, and only the one in front takes input
            tap_design(tab, box, *at)
            try:
                b.wait_target_url(address, start, timeout=3)
                break
            except AssertionError:
                assert time.monotonic() < deadline, f"{name} opened no tab at /{address}/"
        assert tab.evaluate("location.pathname") == "/index.html", f"{name} left the game's page"
    # The game stays on its menu and plays on.
    tab.show()
    open_table(case, tab, box, touched=True)


def case_held_touch_presses_once(case, b):
    tab = open_game(case, b, touch=True)
    box = Letterbox(1280, 720)
    wait_picture(case, tab, box, MENU_PLAY, case.desktop("1280x720"), "the main menu")
    wait_still(tab, box, MENU_PLAY, "the menu coming in")
    tab.tap(*box.point(*PLAY), hold=1.0)
    wait_picture(case, tab, box, TABLE_SPIN_BUTTON, case.desktop("1280x720", table=True),
                 "the table after a held touch on PLAY")
    # Held long on SPIN, a touch switches quick spin on, once, and plays no spin.
    before = len(tab.console)
    tab.tap(*box.point(*SPIN), hold=2.5)
    wait_preference(tab, "quickspin", "1")
    time.sleep(1.5)  # a second switch or a spin would be stored and traced by then
    assert savedgame.preferences(tab.stored_files()).get("quickspin") == "1", "switched back"
    hands = [line for line in tab.console[before:] if line.startswith("HANDS ")]
    assert hands == [], f"a touch held on SPIN played {hands}"
    at, _ = spin(tab, box)
    assert tab.console[at - 1] == "HANDS 1 LINES 25 BET 1", tab.console[before:at + 1]


# Run before the page's scripts: counts the page's animation callbacks, one a display refresh.
COUNT_CALLBACKS = """(() => { const raf = window.requestAnimationFrame.bind(window);
    window.selvaCallbacks = 0;
    window.requestAnimationFrame = (callback) => raf((t) => { window.selvaCallbacks++; callback(t); });
})();"""


def case_resting_table_runs_few_frames(case, b):
    tab = open_game(case, b, touch=True, init_script=COUNT_CALLBACKS)
    box = Letterbox(1280, 720)
    open_table(case, tab, box)
    wait_still(tab, box, TABLE_CREDIT, "the table coming in")
    counts = "[window.selvaCallbacks, _selva_frames_run()]"
    callbacks, frames = tab.evaluate(counts)
    time.sleep(3)  # the table at rest: nothing moves, nothing is due but its idle wake
    callbacks, frames = (after - before for after, before in zip(tab.evaluate(counts),
                                                                  (callbacks, frames)))
    assert callbacks >= 30, f"only {callbacks} animation callbacks in 3 s"
    assert frames <= callbacks / 4, f"the resting table ran {frames} frames in {callbacks} callbacks"
    # A tap still wakes it at once, and the spin's timed steps still come.
    at, _ = spin(tab, box, once=True)
    tab.wait_log("^Playing Paid Animation$", at)


# Storage a browser refuses or cannot keep, made so before the page's scripts run.
REFUSED_STORAGE = [
    ("opening throws", "refused", """
        IDBFactory.prototype.open = function () {
            throw new DOMException('The user denied permission', 'SecurityError'); };"""),
    ("opening fails", "refused", """
        IDBFactory.prototype.open = function () {
            const request = { error: new DOMException('Storage is disabled', 'UnknownError') };
            setTimeout(() => request.onerror && request.onerror(
                { target: request, preventDefault() {} }), 0);
            return request; };"""),
    ("no storage at all", "no storage", """
        Object.defineProperty(window, 'indexedDB', { configurable: true,
            get() { throw new DOMException('Access denied', 'SecurityError'); } });"""),
    ("storage full", "full", """
        IDBObjectStore.prototype.put = function () {
            throw new DOMException('The quota has been exceeded', 'QuotaExceededError'); };"""),
]
STORAGE_WORDS = {"refused": "storage cannot be read", "no storage": "keeps no storage",
                 "full": "storage for this site is full"}


def case_storage_refused_still_plays(case, b):
    first, box, credit = played_once(case, b)
    first.close()
    for name, kind, script in REFUSED_STORAGE:
        tab = open_game(case, b, touch=True, init_script=script)
        tab.wait_for("!document.getElementById('message').hidden", what=f"{name}: the message")
        text = tab.evaluate("document.getElementById('message').textContent")
        assert STORAGE_WORDS[kind] in text, f"{name}: {text}"
        case.shot(tab, "storage-" + kind.replace(" ", "-"))
        middle = tab.evaluate("(() => { const r = document.getElementById('message')"
                              ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        tab.tap(*middle)  # a tap sends the message away
        tab.wait_for("document.getElementById('message').hidden", what=f"{name}: the message to go")
        open_table(case, tab, box, touched=True)
        at, _ = spin(tab, box)
        tab.wait_log("^Playing Paid Animation$", at)
        tab.close()
        # What was saved before is still there, as it was.
        other = b.new_tab(case.server.url("manifest.webmanifest"))
        assert saved(other).get("PCREDIT") == credit, f"{name}: the saved game changed"
        other.close()


CASES = [(name[len("case_"):], f) for name, f in globals().items() if name.startswith("case_")]


def main():
    # Stopped from outside (a timeout), the browsers and servers still close on the way out.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--desktop", default=os.path.join(ROOT, "build", "app", "selva"))
    parser.add_argument("--shots", help="folder for the screenshots (default: a temporary one)")
    parser.add_argument("cases", nargs="*", help="names of the cases to run (default: all)")
    args = parser.parse_args()
    missing = browser.missing_tools()
    if missing:
        print(f"browser tests skipped: {missing}")
        return SKIP
    if not os.path.exists(os.path.join(args.site, "selva.js")):
        print(f"browser tests skipped: no built site in {args.site} (make web builds it)")
        return SKIP
    if not os.access(args.desktop, os.X_OK):
        print(f"browser tests: the desktop game {args.desktop} is missing; its pictures are "
              "the reference (make build)")
        return 1
    temporary = None
    if not args.shots:
        temporary = tempfile.TemporaryDirectory(prefix="selva-web-shots-")
        args.shots = temporary.name
    os.makedirs(args.shots, exist_ok=True)
    chosen = [(n, f) for n, f in CASES if not args.cases or n in args.cases]
    failed = []
    with browser.SiteServer(args.site) as server:
        case = Case(args, server)
        for name, run in chosen:
            start = time.monotonic()
            try:
                with browser.Chromium() as b:
                    run(case, b)
                print(f"ok    {name} ({time.monotonic() - start:.1f} s)", flush=True)
            except Exception:
                failed.append(name)
                print(f"FAIL  {name} ({time.monotonic() - start:.1f} s)\n"
                      + traceback.format_exc(), flush=True)
    print(f"{len(chosen) - len(failed)} of {len(chosen)} browser cases passed; screenshots in "
          + ("a temporary folder" if temporary else args.shots))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
