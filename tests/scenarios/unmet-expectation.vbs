new video url=sim://clip?duration=30
play video -> 0
expect-event video seek-complete within 3000
expect-position video >= 25 within 200
