// The worker's side of selva-synth (linked in with --post-js): the page posts the places of
// the clips it wants, in order; each one made goes back as soon as it is made, its samples
// handed over rather than copied.
/* global Module, HEAP16 */
(function () {
    'use strict';
    var asked = [];
    var running = false;
    function makeAll() {
        running = true;
        while (asked.length > 0) {
            var index = asked.shift();
            var pointer = Module._selva_make_clip(index);
            var count = Module._selva_clip_samples();
            var samples = new Int16Array(count);
            samples.set(HEAP16.subarray(pointer >> 1, (pointer >> 1) + count));
            self.postMessage({
                index: index,
                rate: Module._selva_clip_rate(),
                channels: Module._selva_clip_channels(),
                samples: samples
            }, [samples.buffer]);
        }
        running = false;
    }
    var ready = false;
    Module.onRuntimeInitialized = function () {
        ready = true;
        makeAll();
    };
    self.onmessage = function (event) {
        asked = asked.concat(event.data.clips || []);
        if (ready && !running) makeAll();
    };
})();
