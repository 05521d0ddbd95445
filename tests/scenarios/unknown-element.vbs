new first url=sim://clip?duration=5
destroy first
play first
