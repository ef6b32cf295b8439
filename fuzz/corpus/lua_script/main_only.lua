function main() SPEED = -SPEED + 0.5 end
