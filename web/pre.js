// The glue between the page and selva.js (linked in with --pre-js): the data folder on the
// browser's storage, the log lines on the console, sound after the first gesture, and a save
// when the page is hidden. The page defines window.selvaPage for messages before loading us.
/* global Module, FS, IDBFS, addRunDependency, removeRunDependency */

// SDL's sound calls this by name when it makes its audio context; the first gesture resumes
// the context (below), so there is nothing to do here.
// eslint-disable-next-line no-unused-vars
var autoResumeAudioContext = function () {};

(function () {
    'use strict';

    var DATA_DIR = '/selva';

    function tellPage(text) {
        console.error(text);
        if (window.selvaPage && window.selvaPage.showMessage) window.selvaPage.showMessage(text);
    }

    Module.canvas = Module.canvas || document.getElementById('canvas');
    // The game's log lines, as the desktop game prints them on its terminal.
    Module.print = Module.print || function (line) { console.log(line); };
    Module.printErr = Module.printErr || function (line) { console.error(line); };
    window.selvaReady = false;
    window.selvaStorageSynced = 0;

    // One sync at a time: a save that comes while one runs is taken by the next, started as
    // soon as that one ends, so the newest save always reaches the storage.
    var storage = { usable: true, syncing: false, again: false, failedOnce: false };

    function syncDone(err) {
        storage.syncing = false;
        if (err) {
            var full = err && (err.name === 'QuotaExceededError' || /quota/i.test(String(err.message || err)));
            if (!storage.failedOnce) {
                storage.failedOnce = true;
                tellPage(full
                    ? 'The browser\'s storage for this site is full: the game goes on, but what you win now is not kept. Free some space and reload to keep playing with your saved game.'
                    : 'The browser refused to store the game (' + (err.message || err) + '): the game goes on, but what you win now may not be kept.');
            }
        } else {
            window.selvaStorageSynced += 1;
            if (storage.failedOnce) {
                storage.failedOnce = false;
                if (window.selvaPage && window.selvaPage.hideMessage) window.selvaPage.hideMessage();
            }
        }
        if (storage.again) {
            storage.again = false;
            Module.selvaSync();
        }
    }

    // Called by the game after each save (and when the page is hidden).
    Module.selvaSync = function () {
        if (!storage.usable) return;
        if (storage.syncing) {
            storage.again = true;
            return;
        }
        storage.syncing = true;
        try {
            FS.syncfs(false, syncDone);
        } catch (e) {
            syncDone(e);
        }
    };

    // The data folder lives in IndexedDB: filled from it before main() runs.
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
        FS.mkdir(DATA_DIR);
        var hasIndexedDB = false;
        try {
            hasIndexedDB = typeof indexedDB !== 'undefined' && indexedDB !== null;
        } catch (e) {
            hasIndexedDB = false;  // some private modes throw on the mere access
        }
        if (!hasIndexedDB) {
            storage.usable = false;
            tellPage('This browser keeps no storage for this page (a private window?): you can play, but nothing is kept once the page is closed.');
            return;
        }
        // Ask the browser not to evict the saved game when the disk runs short.
        try {
            if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(function () {});
        } catch (e) { /* an old browser: the storage stays best effort */ }
        FS.mount(IDBFS, {}, DATA_DIR);
        addRunDependency('selva-storage');
        var settled = false;
        function settle(err) {
            if (settled) return;
            settled = true;
            if (err) {
                storage.usable = false;
                tellPage('The browser\'s storage cannot be read (' + (err.message || err) + '): you can play, but nothing is kept once the page is closed. Your saved game, if any, is left as it was.');
            }
            removeRunDependency('selva-storage');
        }
        try {
            FS.syncfs(true, settle);
        } catch (e) {
            settle(e);
        }
    });

    // Browsers keep sound off until the player does something: the first tap, click or key
    // unlocks it (and still counts for the game, which gets the same event). Not every event
    // of a tap may start sound (a touch's pointerdown may not, its pointerup and touchend do),
    // so each one tries until the sound runs.
    function audioContext() {
        return Module.SDL2 && Module.SDL2.audioContext;
    }
    var UNLOCKING = ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'keydown'];
    var unlocked = false;
    function soundUnlocked() {
        if (unlocked) return;
        unlocked = true;
        UNLOCKING.forEach(function (type) {
            window.removeEventListener(type, unlockSound, true);
        });
    }
    function unlockSound() {
        var context = audioContext();
        if (!context || document.hidden) return;
        if (context.state === 'running') {
            soundUnlocked();
            return;
        }
        var resumed = context.resume();
        if (resumed && resumed.then) {
            resumed.then(function () {
                if (context.state === 'running') soundUnlocked();
            }, function () { /* refused: the next event tries again */ });
        }
    }
    UNLOCKING.forEach(function (type) {
        window.addEventListener(type, unlockSound, true);
    });

    // A hidden page may never come back: save now; and keep quiet while away.
    function pageHidden() {
        if (Module._selva_page_hidden) Module._selva_page_hidden();
        var context = audioContext();
        if (context && context.state === 'running') context.suspend();
    }
    document.addEventListener('visibilitychange', function () {
        if (document.hidden) {
            pageHidden();
        } else {
            var context = audioContext();
            if (context && unlocked && context.state === 'suspended') context.resume();
        }
    });
    window.addEventListener('pagehide', pageHidden);
})();
