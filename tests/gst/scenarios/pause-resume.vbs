# A pause holds the position, a second pause changes nothing, play goes on
# from where the pause held it, to the end.
new video url=@CLIP@ -> 0
play video -> 0
expect-event video seek-complete within 3000
expect-position video >= 2 within 4000
pause video -> 0
wait 1500
expect-position video <= 3
pause video -> 0
play video -> 0
expect-position video >= 4 within 3000
expect-end video within 8000
destroy video -> 0
