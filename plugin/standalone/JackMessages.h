#pragma once

// The Standalone app looks for a JACK server among its audio devices at start. When none runs,
// the JACK client library prints its failed connection attempts to stderr, line after line,
// although the app goes on with ALSA and its audio settings show what JACK offers. Only the app
// calls this: inside a host the library's messages belong to the host.
void quietenJackClientMessages();
