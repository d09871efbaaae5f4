#!/bin/sh
# Writes the image fixtures of the loader tests with ImageMagick (Debian's
# "imagemagick" package): one 5 x 3 picture of four colours in each format
# and variant the loaders read. Run from this folder; the files it makes
# are committed, so the tests never need ImageMagick.
#
#   row 0: red   green green green blue
#   row 1: green green green green green
#   row 2: blue  white red   green blue
set -e
IM=/usr/bin/convert
cat > picture.ppm <<'PPM'
P3
5 3
255
255 0 0  0 255 0  0 255 0  0 255 0  0 0 255
0 255 0  0 255 0  0 255 0  0 255 0  0 255 0
0 0 255  255 255 255  255 0 0  0 255 0  0 0 255
PPM
common="-strip -define colorspace:auto-grayscale=false"
# TGA: true colour raw and run-length, colour-mapped raw and run-length,
# 32-bit with alpha, and a top-down one. ImageMagick 6 writes the rows in
# the order it holds them and marks the orientation it is given, so the
# bottom-up files are flipped first and marked bottom-left.
up="-flip -orient BottomLeft"
$IM picture.ppm $common $up -type TrueColor -compress None tc24.tga
$IM picture.ppm $common $up -type TrueColor -compress RLE tc24rle.tga
$IM picture.ppm $common $up -type Palette -compress None mapped.tga
$IM picture.ppm $common $up -type Palette -compress RLE mappedrle.tga
$IM picture.ppm $common $up -alpha set -channel A -fx 0.5 +channel -type TrueColorAlpha -compress None tc32.tga
$IM picture.ppm $common -type TrueColor -compress None -orient TopLeft tc24top.tga
# BMP: the 40-byte header (4-bit, 8-bit RLE, 24-bit) and the OS/2 header
# (4-bit, 24-bit). ImageMagick picks 4 bits for four colours; the raw
# 8-bit files come from a 21 x 2 picture of 21 shades from red to blue
# (row 0 like row 1), whose rows need 3 bytes of padding.
$IM picture.ppm $common -type Palette -compress None BMP3:pal4.bmp
$IM picture.ppm $common -type Palette -compress RLE BMP3:pal8rle.bmp
$IM picture.ppm $common -type TrueColor BMP3:tc24.bmp
$IM picture.ppm $common -type Palette BMP2:os2pal4.bmp
$IM picture.ppm $common -type TrueColor BMP2:os2tc24.bmp
$IM -size 2x21 gradient:red-blue -rotate -90 $common -type Palette -compress None BMP3:pal8.bmp
$IM -size 2x21 gradient:red-blue -rotate -90 $common -type Palette BMP2:os2pal8.bmp
# GIF: 87a, 89a (a graphic control extension before the image), and
# interlaced: the picture with each row four times (5 x 12), since
# ImageMagick 6 misorders the passes of a picture only 3 rows high.
$IM picture.ppm $common GIF87:plain87.gif
$IM picture.ppm $common GIF:control89.gif
$IM picture.ppm $common -scale 100%x400% -interlace GIF GIF:interlaced.gif
rm picture.ppm
