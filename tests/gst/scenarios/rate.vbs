# At double rate the clip's seconds pass twice as fast: four of them in
# about two, which normal speed could not do.
new video url=@CLIP@ -> 0
play video -> 0
expect-event video seek-complete within 3000
rate video 2 -> 0
expect-position video >= 5 within 2900
expect-end video within 4000
destroy video -> 0
