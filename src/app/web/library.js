// JavaScript the wasm links against.
mergeInto(LibraryManager.library, {
  // SDL's Web Audio backend calls these helpers of emscripten's (its port build would add them): the
  // first resumes the browser's audio on the first touch, click or key, which browsers wait for.
  freeride_sdl_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  freeride_sdl_audio_helpers: function () {},
});
