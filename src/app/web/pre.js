// Runs before the game: chooses its mode from the page's address and prepares the file system.
//   ?script=PATH[&render=1]  fetches PATH (relative to the page) and runs it as `freeride run` would, on a
//                            fresh store in memory; the trail goes to the console, then "freeride: exit N".
//   ?replay=PATH             fetches the recording at PATH and plays it headless, checking it, as
//                            `freeride replay PATH --check`; its verdict, then "freeride: exit N".
//   ?replay=PATH&watch=1     shows it on the canvas instead, with the watcher's panel, as `freeride replay`.
//   ?watch=1                 waits for a recording dropped on the page or chosen with its picker.
//   (no script)              the game plays, its data directory /data on IndexedDB, written through
//                            after each save; where IndexedDB is refused it says so once and plays on.
//   &remote-config=URL       in either mode: the remote values come from the configuration server at URL
//                            (relative to the page) instead of the simulated one, as --remote-config does.
(function () {
  var params = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
  var script = params.get('script');
  var replay = params.get('replay');
  var watch = params.get('watch') === '1';
  var dataDir = '/data';
  var remote = params.get('remote-config');
  // Made absolute here; the game's own checks of the address (https, or http to a loopback host) apply.
  if (remote) try { remote = new URL(remote, location.href).href; } catch (e) { /* the game says why */ }
  var remoteArgs = remote ? ['--remote-config', remote] : [];
  Module.noInitialRun = true;
  Module.preRun = Module.preRun || [];
  // A recording from the player's own files (dropped on the page, or chosen with its picker) is watched in
  // place of the one showing; before the game has started, it is the one the game starts with.
  var started = false, waiting = false, pending = null;
  function watchBytes(bytes) {
    FS.mkdirTree('/replays');
    FS.writeFile('/replays/chosen.replay', bytes);
    if (started) {
      Module.ccall('freeride_watch', 'number', ['string'], ['/replays/chosen.replay']);
    } else if (waiting) {
      waiting = false;
      Module.freerideArguments = ['replay', '/replays/chosen.replay', '--watch'];
      removeRunDependency('freeride-start');
    }
  }
  Module.freerideWatchFile = function (file) {
    file.arrayBuffer().then(function (buffer) {
      var bytes = new Uint8Array(buffer);
      if (started || waiting) watchBytes(bytes); else pending = bytes;
    }, function (e) { err('freeride: cannot read ' + file.name + ': ' + e); });
  };
  Module.preRun.push(function () {
    addRunDependency('freeride-start');
    if (watch && !replay) {
      waiting = true;
      if (pending) watchBytes(pending);
      pending = null;
      return;
    }
    if (replay) {
      fetch(replay, {cache: 'no-store'}).then(function (r) {
        if (!r.ok) throw new Error(replay + ': HTTP ' + r.status);
        return r.arrayBuffer();
      }).then(function (bytes) {
        FS.mkdirTree('/replays');
        FS.writeFile('/replays/given.replay', new Uint8Array(bytes));
        Module.freerideArguments = ['replay', '/replays/given.replay'].concat(watch ? ['--watch'] : []);
        removeRunDependency('freeride-start');
      }).catch(function (e) {
        err('freeride: cannot fetch the recording: ' + e.message);
        out('freeride: exit 2');
      });
      return;
    }
    if (script) {
      fetch(script, {cache: 'no-store'}).then(function (r) {
        if (!r.ok) throw new Error(script + ': HTTP ' + r.status);
        return r.text();
      }).then(function (text) {
        var name = '/scripts/' + (script.split('/').pop() || 'script.frs');
        FS.mkdirTree('/scripts');
        FS.writeFile(name, text);
        Module.freerideArguments = ['run', name].concat(params.get('render') === '1' ? ['--render'] : [],
                                                          remoteArgs);
        removeRunDependency('freeride-start');
      }).catch(function (e) {
        err('freeride: cannot fetch the script: ' + e.message);
        out('freeride: exit 2');
      });
      return;
    }
    FS.mkdir(dataDir);
    // Without IndexedDB at all, IDBFS would abort the page: /data then stays in memory.
    var kept = typeof indexedDB !== 'undefined' && !!indexedDB;
    if (kept) FS.mount(IDBFS, {}, dataDir);
    var start = function () {
      Module.freerideArguments = ['play', dataDir].concat(remoteArgs);
      removeRunDependency('freeride-start');
    };
    var refused = function (why) {
      kept = false;
      err('freeride: progress will not be kept in this browser (' + why + ')');
      start();
    };
    if (!kept) return refused('no IndexedDB');
    // Saves are copied to IndexedDB as they happen; one copy at a time, the last save's changes in the next.
    var syncing = false, again = false;
    Module.freerideWriteThrough = function () {
      if (!kept) return;
      if (syncing) { again = true; return; }
      syncing = true;
      FS.syncfs(false, function (e) {
        syncing = false;
        if (e) {
          kept = false;
          err('freeride: progress will not be kept in this browser (' + e + ')');
        } else if (again) {
          again = false;
          Module.freerideWriteThrough();
        }
      });
    };
    try {
      FS.syncfs(true, function (e) { if (e) refused(e.message || String(e)); else start(); });
    } catch (e) {
      refused(e.message || String(e));
    }
  });
  Module.onRuntimeInitialized = function () {
    if (!Module.freerideArguments) return;
    started = watch;
    callMain(Module.freerideArguments);
  };
  // The recording of the game being played (the whole session so far), as bytes; null when none plays.
  Module.freerideRecording = function () {
    var file = UTF8ToString(Module._freeride_recording());
    return file ? FS.readFile(file) : null;
  };
  // F9 (the game's bug report, into /data) also downloads the recording, for `freeride replay` or ?replay=.
  Module.freerideDownloadRecording = function () {
    var bytes = Module.freerideRecording();
    if (!bytes || typeof document === 'undefined') return;
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = 'freeride-' + new Date().toISOString().replace(/[:.]/g, '-') + '.replay';
    document.body.appendChild(link);
    link.click();
    setTimeout(function () { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
  };
  if (typeof window !== 'undefined' && !script && !replay && !watch)
    window.addEventListener('keydown', function (e) { if (e.key === 'F9') Module.freerideDownloadRecording(); });
  // For the browser tests: what the game shows now, as JSON; while watching, with `watch`: the recording's
  // frame and length, whether it is paused, its speed and any divergence.
  Module.freerideState = function () {
    var state = JSON.parse(UTF8ToString(Module._freeride_state()));
    var watching = JSON.parse(UTF8ToString(Module._freeride_watch_state()));
    if (watching) state.watch = watching;
    return JSON.stringify(state);
  };
  // Where the UI element `name` lies now, as JSON in canvas units (null when it is not showing).
  Module.freerideUiRect = function (name) {
    return Module.ccall('freeride_ui_rect', 'string', ['string'], [name]);
  };
})();
