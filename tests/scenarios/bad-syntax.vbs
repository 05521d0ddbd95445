new video url=sim://clip?duration=5
play video
jump video 10
