import { createApp } from 'vue'
import App from './frame/App.vue'
import './frame/theme.css'

createApp(App).mount('#tillora-pos')
