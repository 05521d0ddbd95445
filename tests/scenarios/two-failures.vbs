# The same unmet expectation in both passes of a block.
new video url=sim://clip?duration=30
play video -> 0
expect-event video seek-complete within 3000
repeat 2
  expect-position video > 1000 within 100
  expect-duration video == 30 within 1000
end
destroy video -> 0
