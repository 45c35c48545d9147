#pragma once

#include <QByteArray>

// A profile file as the program ships them, kept small: MPEG-4 video at
// 320x240 and VBR MP3 sound in AVI, one entry in each box.
inline const QByteArray SmallAviProfile = R"([Main]
Type=avi
[Video Codec]
Items=1
Caption0=MPEG-4
value0=mpeg4
Index=0
[Video Size]
Items=1
Caption0=320 x 240
value0=320:240
Index=0
[Video Bitrate]
Items=1
Caption0=600
Index=0
[Aspect]
Items=2
Caption0=Auto
Caption1=4:3
value1=4:3
Index=0
[Audio Codec]
Items=1
Caption0=MP3
value0=mp3
Index=0
[MP3 Encode]
Items=1
Caption0=VBR
value0=vbr
Index=0
[VBR Quality]
Items=1
Caption0=6
value0=6
Index=0
[Audio Bitrate]
Items=1
Caption0=128
Index=0
[Sample Rate]
Items=1
Caption0=44100
Index=0
[Channels]
Items=1
Caption0=2
value0=2
Index=0
)";
