import './frame/theme.css'
import { startInterface } from './frame/startup'

void startInterface()
