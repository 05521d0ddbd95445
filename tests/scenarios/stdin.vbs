new video url=sim://clip?duration=2
play video -> 0
expect-end video within 5000
