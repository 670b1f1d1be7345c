// JavaScript the game's libraries call into: the sound device's half wakes the sound at the
// first touch and calls back into the game for samples.
mergeInto(LibraryManager.library, {
  crumbtrail_sound_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  crumbtrail_sound_helpers: function () {},
});
