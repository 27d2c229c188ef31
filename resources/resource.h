// Resource ids of the program (Orvane.rc) and the build settings the program
// reads from here. Ids stay within 100-999; the update dialog's ids live in
// update/ and must not be reused. Only #defines outside the !RC_INVOKED block,
// so the resource compiler and C++ both read this file.
#ifndef ORVANE_RESOURCES_RESOURCE_H
#define ORVANE_RESOURCES_RESOURCE_H

// The product's home page: the home-page menu items and the link of a new
// "UserQuotes.txt" point here.
#define ORVANE_HOMEPAGE_URL "https://orvane.example.org/"

// Version of the program, also shown in the executable's properties.
#define ORVANE_VERSION_MAJOR 1
#define ORVANE_VERSION_MINOR 0
#define ORVANE_VERSION_PATCH 0
#define ORVANE_VERSION_BUILD 0
#define ORVANE_VERSION_TEXT "1.0.0.0"

// Program and tray icon (16, 32 and 48 pixels).
#define IDI_ORVANE 200

// Built-in sounds, resource type "WAVE": PlaySoundA(MAKEINTRESOURCEA(id),
// instance, SND_RESOURCE | SND_ASYNC) plays one directly, or
// FindResourceA(instance, MAKEINTRESOURCEA(id), "WAVE") gives its bytes.
#define IDR_WAV_POPUP 300  // the pop-up sound
#define IDR_WAV_TICK 301   // the short tick of the keys and mouse gestures

// Menu image strip: one 32-bit bitmap, 16x16 pixels per image side by side,
// alpha in the fourth byte (transparent pixels are all zero).
#define IDB_MENUIMAGES 400

#ifndef RC_INVOKED
enum OrvaneMenuImage {
  ORVANE_MENUIMG_HELP = 0,
  ORVANE_MENUIMG_WISDOM = 1,  // "Gimme some wisdom!" (restore)
  ORVANE_MENUIMG_COPY = 2,
  ORVANE_MENUIMG_PASTE = 3,
  ORVANE_MENUIMG_SEARCH = 4,
  ORVANE_MENUIMG_UPDATES = 5,
  ORVANE_MENUIMG_PLAY = 6,     // play button of the sound file
  ORVANE_MENUIMG_OPEN = 7,     // browse button of the sound file
  ORVANE_MENUIMG_EXIT = 8,
  ORVANE_MENUIMG_WEBPAGE = 9,
  ORVANE_MENUIMG_FONT = 10,
  ORVANE_MENUIMG_PREFERENCES = 11,
  ORVANE_MENUIMG_EDIT = 12,
  ORVANE_MENUIMG_RESCAN = 13,
  ORVANE_MENUIMG_EXPORT = 14,
  ORVANE_MENUIMG_BOOK = 15,
  ORVANE_MENUIMG_INFO = 16,
  ORVANE_MENUIMG_COUNT = 17
};
enum { ORVANE_MENUIMG_SIZE = 16 };
#endif

#endif
